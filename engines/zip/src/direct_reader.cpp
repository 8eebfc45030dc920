/*
 * Pulls one entry's bytes from the archive with pread, which leaves the descriptor's shared file
 * position alone. open() resets the state and sets the range; read() then copies stored bytes
 * straight into the caller's buffer, or feeds RawInflater from raw_, and finish() compares length
 * and CRC once the data has ended. The first failure stays in code_ and makes read() return -1
 * until the next open(). Output is proven only when read() has returned 0, so a caller must read
 * that far before keeping it.
 */
#include "direct_reader.h"

#include "delzip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vorn::zip {

namespace {
constexpr size_t kRawBufferSize = 256 * 1024;
constexpr uint16_t kMethodStore = 0, kMethodDeflate = 8;
constexpr uint16_t kFlagEncrypted = 0x0001, kFlagStrongEncryption = 0x0040;

// Reads up to size bytes; returns the count (short only at the end of the file) or -1.
ssize_t read_at(int fd, uint64_t offset, uint8_t* buffer, size_t size) {
    size_t done = 0;
    // pread may return fewer bytes than asked before the end of the file, so only a count of 0 is
    // taken as the end.
    while (done < size) {
        ssize_t n = ::pread(fd, buffer + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}
} // namespace

EntryLocation location_of(const CentralEntry& entry) {
    return {entry.data_offset, entry.compressed_size, entry.uncompressed_size,
            entry.crc,         entry.method,          entry.flags};
}

DirectReader::DirectReader() : raw_(new uint8_t[kRawBufferSize]) {}

bool DirectReader::can_read(const EntryLocation& location) {
    return (location.flags & (kFlagEncrypted | kFlagStrongEncryption)) == 0 &&
           (location.method == kMethodStore || location.method == kMethodDeflate);
}

int32_t DirectReader::fail(int32_t code, std::string text) {
    code_ = code;
    text_ = std::move(text);
    return code;
}

int32_t DirectReader::open(int fd, const EntryLocation& location) {
    fd_ = fd;
    location_ = location;
    code_ = 0;
    text_.clear();
    produced_ = 0;
    crc_ = 0;
    stream_end_ = false;
    raw_left_ = 0;
    inflater_.reset();

    // Stored data is the file itself, so the sizes must agree; read() can then take left_ == 0 as
    // the end.
    if (location.method == kMethodStore && location.comp_size != location.size)
        return fail(DZ_ENTRY_BAD_DATA, "stored size does not match");
    next_ = location.data_offset;
    left_ = location.comp_size;
    return 0;
}

bool DirectReader::refill() {
    // The smaller value is chosen in 64 bits before narrowing: 300 KiB left is read as 256 KiB,
    // then 44 KiB.
    size_t want = size_t(std::min<uint64_t>(left_, kRawBufferSize));
    ssize_t n = read_at(fd_, next_, raw_.get(), want);
    if (n < 0) {
        fail(DZ_ENTRY_READ, std::string("Read error: ") + std::strerror(errno));
        return false;
    }
    if (size_t(n) != want) {
        fail(DZ_ENTRY_BAD_DATA, "data cut short by the end of the archive");
        return false;
    }
    next_ += uint64_t(n);
    left_ -= uint64_t(n);
    raw_pos_ = raw_.get();
    raw_left_ = size_t(n);
    return true;
}

int64_t DirectReader::read(uint8_t* buffer, size_t size) {
    if (code_ != 0) return -1;
    size_t produced = 0;
    if (location_.method == kMethodStore) {
        size_t want = size_t(std::min<uint64_t>(size, left_));
        // The caller's size must not be 0: finish() would then run before the data has ended.
        if (want == 0) return finish();
        ssize_t n = read_at(fd_, next_, buffer, want);
        if (n < 0) {
            fail(DZ_ENTRY_READ, std::string("Read error: ") + std::strerror(errno));
            return -1;
        }
        if (size_t(n) != want) {
            fail(DZ_ENTRY_BAD_DATA, "data cut short by the end of the archive");
            return -1;
        }
        next_ += want;
        left_ -= want;
        produced = want;
        crc_ = crc32_update(crc_, buffer, produced);
    } else {
        // Input can be consumed without giving output yet, and returning 0 would mean the end of
        // the entry, so the loop runs until there is a byte or the stream ends.
        while (produced == 0) {
            if (stream_end_) return finish();
            if (raw_left_ == 0) {
                if (left_ == 0) {
                    fail(DZ_ENTRY_BAD_DATA, "Compressed data invalid");
                    return -1;
                }
                if (!refill()) return -1;
            }
            size_t before = raw_left_;
            auto status = inflater_.inflate(raw_pos_, raw_left_, buffer, size, produced);
            // With no output and no input consumed, another round would be the same and the loop
            // would never end.
            bool stuck = status == RawInflater::Status::more && produced == 0 && raw_left_ == before;
            if (status == RawInflater::Status::damaged || stuck) {
                fail(DZ_ENTRY_BAD_DATA, "Compressed data invalid");
                return -1;
            }
            if (status == RawInflater::Status::end) {
                // The last bytes are returned first and checked by the next call; an empty entry
                // goes round once more and reaches finish() at once.
                stream_end_ = true;
                crc_ = inflater_.crc();
            }
        }
    }
    produced_ += produced;
    // Checked after each buffer, so an entry that inflates far beyond its stated size is stopped
    // within one buffer of it.
    if (produced_ > location_.size) {
        fail(DZ_ENTRY_BAD_DATA, "data longer than its stored size");
        return -1;
    }
    return int64_t(produced);
}

int64_t DirectReader::finish() {
    if (produced_ != location_.size) {
        fail(DZ_ENTRY_BAD_DATA, "data shorter than its stored size");
        return -1;
    }
    if (crc_ != location_.crc) {
        fail(DZ_ENTRY_CHECK_FAILED, "CRC error");
        return -1;
    }
    return 0;
}

} // namespace vorn::zip
