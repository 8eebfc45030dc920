#pragma once
// WinZip AES decryption (AES in counter mode with a little-endian counter, HMAC-SHA1 over the
// encrypted data, keys from PBKDF2-HMAC-SHA1 with 1000 rounds). libzip 1.7.3 has its own, but it
// reports a false CRC error for AE-2 entries, which store no CRC, so the engine reads those itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vorn::zip {

class WinZipAes {
public:
    static constexpr size_t kVerifierSize = 2;
    static constexpr size_t kMacSize = 10;

    // strength: 1, 2 or 3 for AES-128, -192, -256.
    explicit WinZipAes(int strength);
    ~WinZipAes();
    WinZipAes(const WinZipAes&) = delete;
    WinZipAes& operator=(const WinZipAes&) = delete;

    size_t salt_size() const { return key_size_ / 2; }
    // Derives the keys; false when the password verifier does not match (a wrong password) or the
    // crypto library fails.
    bool start(std::string_view password, const uint8_t* salt, const uint8_t* verifier);
    // Authenticates and decrypts size bytes in place.
    bool decrypt(uint8_t* data, size_t size);
    // True when the stored authentication code matches everything decrypted.
    bool finish(const uint8_t* mac);

private:
    struct Crypto;
    size_t key_size_;
    std::unique_ptr<Crypto> crypto_;
    uint64_t counter_ = 0;
    std::array<uint8_t, 16> keystream_{};
    size_t keystream_used_ = 16;
    std::vector<uint8_t> block_buffer_;
};

} // namespace vorn::zip
