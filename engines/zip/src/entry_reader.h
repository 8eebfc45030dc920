#pragma once
// Reads the uncompressed data of one entry and checks it: the CRC, or for WinZip AES the
// authentication code. WinZip AES entries are decrypted and inflated here (see winzip_aes.h); all
// others go through libzip, which checks the CRC only when read until it returns 0, so read() is
// always driven to its end.
#include "winzip_aes.h"
#include "zip_handles.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::zip {

class EntryReader {
public:
    explicit EntryReader(zip_t* archive);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Opens entry index; password may be NULL. Returns 0, or a DZ_ENTRY_* reason (DZ_ERR_NO_MEMORY
    // when memory ran out) with text() set.
    int32_t open(zip_uint64_t index, const zip_stat_t& stat, const char* password);
    // Returns the number of bytes placed in buffer, 0 at the end of a checked entry, or -1 with code()
    // and text() set.
    int64_t read(uint8_t* buffer, size_t size);
    void close();

    int32_t code() const { return code_; }
    const std::string& text() const { return text_; }

private:
    int32_t fail(int32_t code, std::string text);
    int32_t fail_from_libzip(zip_error_t* error);
    int32_t open_winzip_aes(zip_uint64_t index, const zip_stat_t& stat, const char* password);
    int64_t read_winzip_aes(uint8_t* buffer, size_t size);
    bool refill_winzip_aes();

    zip_t* archive_; // borrowed: the Archive that owns it outlives the reader
    ZipFileHandle file_;
    int32_t code_ = 0;
    std::string text_;
    uint64_t expected_size_ = 0;
    uint64_t produced_ = 0;

    // WinZip AES state.
    std::unique_ptr<WinZipAes> aes_;
    bool aes_active_ = false;
    bool check_crc_ = false;
    uint32_t expected_crc_ = 0;
    uLong crc_ = 0;
    bool deflated_ = false;
    bool inflate_ready_ = false;
    bool stream_end_ = false;
    z_stream inflate_{};
    uint64_t raw_left_ = 0; // encrypted data bytes still to read, the authentication code excluded
    std::vector<uint8_t> raw_;
    size_t raw_pos_ = 0, raw_end_ = 0;
};

} // namespace vorn::zip
