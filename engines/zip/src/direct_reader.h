#pragma once
// Reads the data of one plain (not encrypted) stored or deflated entry with positioned reads of the
// archive file and checks its length and CRC; any number of them may run at once on one descriptor.
// Deflate goes through RawInflater; other methods and encrypted entries are EntryReader's (libzip).
#include "central_directory.h"
#include "raw_inflater.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::zip {

// What reading one entry's data needs, taken from its central directory entry.
struct EntryLocation {
    uint64_t data_offset = 0; // where the compressed data starts, behind the local header
    uint64_t comp_size = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
};

EntryLocation location_of(const CentralEntry& entry);

class DirectReader {
public:
    DirectReader();

    // True when this reader can read an entry of that method and flags.
    static bool can_read(const EntryLocation& location);

    // Starts reading the entry. Returns 0, or a DZ_ENTRY_* reason with text().
    int32_t open(int fd, const EntryLocation& location);
    // Returns the number of bytes placed in buffer, 0 at the end of a checked entry, or -1 with code()
    // and text() set.
    int64_t read(uint8_t* buffer, size_t size);

    int32_t code() const { return code_; }
    const std::string& text() const { return text_; }

private:
    int32_t fail(int32_t code, std::string text);
    bool refill();
    int64_t finish();

    int fd_ = -1;
    EntryLocation location_;
    uint64_t next_ = 0, left_ = 0; // next archive offset to read, compressed bytes still to read
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    bool stream_end_ = false;
    int32_t code_ = 0;
    std::string text_;
    RawInflater inflater_;
    std::unique_ptr<uint8_t[]> raw_; // kRawBufferSize bytes, left uninitialised: only what is read is touched
    const uint8_t* raw_pos_ = nullptr;
    size_t raw_left_ = 0;
};

} // namespace vorn::zip
