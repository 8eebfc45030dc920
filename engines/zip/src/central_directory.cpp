#include "central_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vorn::zip {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xffff;
constexpr uint16_t kZip64ExtraId = 0x0001;

uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t u64(const uint8_t* p) {
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

// Reads exactly size bytes at offset; false on a short read or an error.
bool read_at(int fd, uint64_t offset, void* buffer, size_t size) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Sizes and offset of a central header replaced by its zip64 extra field where they are at their
// maximum; the field holds only those, in this order.
void apply_zip64_extra(const uint8_t* extra, size_t extra_size, CentralEntry& e) {
    size_t pos = 0;
    while (pos + 4 <= extra_size) {
        uint16_t id = u16(extra + pos), size = u16(extra + pos + 2);
        const uint8_t* data = extra + pos + 4;
        if (pos + 4 + size > extra_size) return;
        if (id == kZip64ExtraId) {
            size_t at = 0;
            auto take = [&](uint64_t& field) {
                if (field != 0xffffffffu) return;
                if (at + 8 > size) return;
                field = u64(data + at);
                at += 8;
            };
            take(e.uncompressed_size);
            take(e.compressed_size);
            take(e.local_header_offset);
            return;
        }
        pos += 4 + size;
    }
}

struct EndRecord {
    uint64_t entries = 0;
    uint64_t cd_size = 0;
    uint64_t cd_offset = 0;
    uint64_t end_offset = 0; // where the directory must end: the (zip64) end record
};

// The end record at offset `at` (within the tail read into `tail`, which starts at tail_offset), with
// a zip64 end record in its place when a locator stands before it.
bool read_end_record(int fd, const std::vector<uint8_t>& tail, uint64_t tail_offset, size_t at,
                     EndRecord& r) {
    const uint8_t* p = tail.data() + at;
    if (u16(p + 4) != 0 || u16(p + 6) != 0) return false; // split over several disks
    r.entries = u16(p + 10);
    r.cd_size = u32(p + 12);
    r.cd_offset = u32(p + 16);
    r.end_offset = tail_offset + at;

    if (r.end_offset >= kZip64LocatorSize) {
        uint8_t locator[kZip64LocatorSize];
        if (read_at(fd, r.end_offset - kZip64LocatorSize, locator, sizeof locator) &&
            u32(locator) == kZip64LocatorSignature) {
            uint64_t record_offset = u64(locator + 8);
            uint8_t record[kZip64EndSize];
            if (record_offset > r.end_offset - kZip64LocatorSize ||
                !read_at(fd, record_offset, record, sizeof record) || u32(record) != kZip64EndSignature)
                return false;
            r.entries = u64(record + 32);
            r.cd_size = u64(record + 40);
            r.cd_offset = u64(record + 48);
            r.end_offset = record_offset;
        }
    }
    if (r.cd_offset > r.end_offset || r.cd_size > r.end_offset - r.cd_offset) return false;
    return r.entries <= r.cd_size / kCentralSize;
}

bool read_directory(int fd, const EndRecord& r, CentralDirectory& dir) {
    std::vector<uint8_t> bytes(size_t(r.cd_size));
    if (!read_at(fd, r.cd_offset, bytes.data(), bytes.size())) return false;
    dir.offset = r.cd_offset;
    dir.size = r.cd_size;
    dir.end_record_offset = r.end_offset;
    dir.entries.reserve(size_t(r.entries));
    size_t pos = 0;
    for (uint64_t i = 0; i < r.entries; ++i) {
        if (pos + kCentralSize > bytes.size()) return false;
        const uint8_t* p = bytes.data() + pos;
        if (u32(p) != kCentralSignature) return false;
        size_t name_size = u16(p + 28), extra_size = u16(p + 30), comment_size = u16(p + 32);
        if (pos + kCentralSize + name_size + extra_size + comment_size > bytes.size()) return false;
        CentralEntry e;
        e.version_made_by = u16(p + 4);
        e.flags = u16(p + 8);
        e.method = u16(p + 10);
        e.crc = u32(p + 16);
        e.compressed_size = u32(p + 20);
        e.uncompressed_size = u32(p + 24);
        e.external_attributes = u32(p + 38);
        e.local_header_offset = u32(p + 42);
        e.name.assign(reinterpret_cast<const char*>(p + kCentralSize), name_size);
        apply_zip64_extra(p + kCentralSize + name_size, extra_size, e);
        dir.entries.push_back(std::move(e));
        pos += kCentralSize + name_size + extra_size + comment_size;
    }
    return true;
}

} // namespace

std::vector<CentralDirectory> find_central_directories(int fd, uint64_t file_size,
                                                       std::optional<uint64_t> entry_count) {
    std::vector<CentralDirectory> found;
    if (file_size < kEndSize) return found;
    size_t tail_size = size_t(std::min<uint64_t>(file_size, kEndSize + kMaxComment));
    uint64_t tail_offset = file_size - tail_size;
    std::vector<uint8_t> tail(tail_size);
    if (!read_at(fd, tail_offset, tail.data(), tail.size())) return found;

    for (size_t at = tail_size - kEndSize + 1; at-- > 0;) {
        if (u32(tail.data() + at) != kEndSignature) continue;
        EndRecord record;
        if (!read_end_record(fd, tail, tail_offset, at, record)) continue;
        if (entry_count && record.entries != *entry_count) continue;
        CentralDirectory dir;
        if (read_directory(fd, record, dir)) found.push_back(std::move(dir));
    }
    return found;
}

void read_local_headers(int fd, uint64_t file_size, CentralDirectory& directory) {
    for (CentralEntry& e : directory.entries) {
        e.data_offset = 0;
        uint8_t header[kLocalSize];
        if (e.local_header_offset > file_size || file_size - e.local_header_offset < kLocalSize) continue;
        if (!read_at(fd, e.local_header_offset, header, sizeof header) || u32(header) != kLocalSignature)
            continue;
        uint64_t data = e.local_header_offset + kLocalSize + u16(header + 26) + u16(header + 28);
        if (data > file_size) continue;
        e.data_offset = data;
    }
}

std::string find_unsafe_layout(const CentralDirectory& directory) {
    struct Span {
        uint64_t begin, end;
        size_t index;
        bool has_data;
    };
    std::vector<Span> spans;
    spans.reserve(directory.entries.size());
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const CentralEntry& e = directory.entries[i];
        if (e.data_offset == 0) continue;
        if (e.compressed_size > directory.offset || e.data_offset > directory.offset - e.compressed_size)
            return "the data of \"" + e.name + "\" runs into the central directory";
        spans.push_back({e.local_header_offset, e.data_end(), i, e.uncompressed_size > 0 && !e.is_folder()});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });

    // Two ranges overlap when the later one begins before the earlier one ends. An entry with data
    // must not meet any other; one without data only the ones with data.
    const Span* furthest = nullptr;           // of all ranges so far, the one reaching furthest
    const Span* furthest_with_data = nullptr; // the same among the entries with data
    for (const Span& s : spans) {
        const Span* other = s.has_data ? furthest : furthest_with_data;
        if (other && other->end > s.begin) {
            const std::string& a = directory.entries[other->index].name;
            const std::string& b = directory.entries[s.index].name;
            return "the entries \"" + a + "\" and \"" + b + "\" share their data, a sign of a zip bomb";
        }
        if (!furthest || s.end > furthest->end) furthest = &s;
        if (s.has_data && (!furthest_with_data || s.end > furthest_with_data->end)) furthest_with_data = &s;
    }
    return {};
}

} // namespace vorn::zip
