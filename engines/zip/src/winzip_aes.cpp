/*
 * Derives a cipher key, a MAC key and a check value from the password, then decrypts in place
 * while feeding the encrypted bytes to the MAC. start() must succeed first, as it creates the
 * contexts the other calls use. decrypt() then takes the data in stream order, in pieces of any
 * size, because the counter and the unused keystream carry over between calls. finish() comes last
 * and compares the authentication code.
 */
#include "winzip_aes.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>

namespace vorn::zip {

namespace {
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MacFree {
    void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* m) const { EVP_MAC_CTX_free(m); }
};
constexpr size_t kBlocksPerBatch = 4096; // 64 KiB of keystream per cipher call
} // namespace

struct WinZipAes::Crypto {
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> cipher;
    std::unique_ptr<EVP_MAC, MacFree> mac;
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> mac_ctx;
};

// Any strength other than 1 or 2 gets a 32-byte key.
WinZipAes::WinZipAes(int strength)
    : key_size_(strength == 1   ? 16
                : strength == 2 ? 24
                                : 32),
      crypto_(std::make_unique<Crypto>()) {}

WinZipAes::~WinZipAes() = default;

bool WinZipAes::start(std::string_view password, const uint8_t* salt, const uint8_t* verifier) {
    uint8_t keys[2 * 32 + kVerifierSize];
    // Laid out as cipher key, MAC key, verifier: with 16-byte keys that is bytes 0-15, 16-31 and
    // 32-33.
    size_t length = 2 * key_size_ + kVerifierSize;
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), salt, int(salt_size()), 1000,
                               int(length), keys) != 1)
        return false;
    // About one wrong password in 65536 matches these two bytes by chance; only finish() settles
    // it.
    bool ok = std::memcmp(keys + 2 * key_size_, verifier, kVerifierSize) == 0;
    if (ok) {
        // ECB encrypts bare counter blocks, since OpenSSL's own CTR mode counts big-endian.
        const EVP_CIPHER* cipher = key_size_ == 16   ? EVP_aes_128_ecb()
                                   : key_size_ == 24 ? EVP_aes_192_ecb()
                                                     : EVP_aes_256_ecb();
        crypto_->cipher.reset(EVP_CIPHER_CTX_new());
        crypto_->mac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
        if (crypto_->mac) crypto_->mac_ctx.reset(EVP_MAC_CTX_new(crypto_->mac.get()));
        char digest[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        ok = crypto_->cipher && crypto_->mac_ctx &&
             EVP_EncryptInit_ex(crypto_->cipher.get(), cipher, nullptr, keys, nullptr) == 1 &&
             EVP_CIPHER_CTX_set_padding(crypto_->cipher.get(), 0) == 1 &&
             EVP_MAC_init(crypto_->mac_ctx.get(), keys + key_size_, key_size_, params) == 1;
    }
    OPENSSL_cleanse(keys, sizeof keys);
    counter_ = 0;
    // 16 means no keystream is left over.
    keystream_used_ = 16;
    return ok;
}

bool WinZipAes::decrypt(uint8_t* data, size_t size) {
    // The MAC covers the encrypted bytes, so it must read them before the XOR below overwrites
    // them.
    if (EVP_MAC_update(crypto_->mac_ctx.get(), data, size) != 1) return false;
    size_t i = 0;
    // Finish a block left over from the previous call, then whole batches of blocks.
    while (i < size && keystream_used_ < 16)
        data[i++] ^= keystream_[keystream_used_++];
    while (i < size) {
        // Rounded up: 20 bytes need 2 blocks.
        size_t blocks = std::min(kBlocksPerBatch, (size - i + 15) / 16);
        block_buffer_.resize(blocks * 16);
        for (size_t b = 0; b < blocks; ++b) {
            uint8_t* block = block_buffer_.data() + b * 16;
            std::memset(block, 0, 16);
            // Incremented before use, so the first block holds 1, not 0.
            uint64_t c = ++counter_;
            for (int k = 0; k < 8; ++k)
                block[k] = uint8_t(c >> (8 * k));
        }
        int out = 0;
        if (EVP_EncryptUpdate(crypto_->cipher.get(), block_buffer_.data(), &out, block_buffer_.data(),
                              int(block_buffer_.size())) != 1)
            return false;
        size_t whole = std::min(size - i, blocks * 16);
        for (size_t k = 0; k < whole; ++k)
            data[i + k] ^= block_buffer_[k];
        i += whole;
        // Only the last batch can end inside a block. After 20 bytes, block 1 is kept with 4 bytes
        // used, leaving 12 for the next call.
        if (whole % 16 != 0) {
            std::memcpy(keystream_.data(), block_buffer_.data() + (whole / 16) * 16, 16);
            keystream_used_ = whole % 16;
        }
    }
    return true;
}

bool WinZipAes::finish(const uint8_t* mac) {
    uint8_t full[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (EVP_MAC_final(crypto_->mac_ctx.get(), full, &length, sizeof full) != 1 || length < kMacSize)
        return false;
    // Only the first 10 of the 20 HMAC-SHA1 bytes are stored.
    return CRYPTO_memcmp(full, mac, kMacSize) == 0;
}

} // namespace vorn::zip
