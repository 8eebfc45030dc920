#pragma once
// The archive's central directory read by the engine itself, with positioned reads (pread) of an open
// file, so that it can be used from several threads at once. libzip reads the same records but keeps
// where each entry's local header and data lie to itself; these are needed to refuse archives whose
// entries share their data, and to read an entry's data directly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::zip {

struct CentralEntry {
    std::string name; // as stored, without conversion
    uint64_t local_header_offset = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    uint32_t crc = 0;
    uint32_t external_attributes = 0;
    uint16_t version_made_by = 0;
    uint16_t flags = 0; // general purpose bits
    uint16_t method = 0;
    // Filled in by read_local_headers(): where the compressed data starts (after the local header's
    // name and extra field) and ends. data_offset is 0 when the local header is missing or cut short;
    // such an entry cannot be read at all.
    uint64_t data_offset = 0;
    uint64_t data_end() const { return data_offset + compressed_size; }
    bool is_folder() const { return !name.empty() && name.back() == '/'; }
};

struct CentralDirectory {
    uint64_t offset = 0;               // of the first central header
    uint64_t size = 0;                 // in bytes, as the end record gives it
    uint64_t end_record_offset = 0;    // of the end record (the zip64 one when there is one)
    std::vector<CentralEntry> entries; // in stored order, which is libzip's index order
};

// Every central directory that an end record in the last 64 KiB of the file describes and that can
// be read in full, zip64 records included; the one whose end record lies nearest the end of the file
// comes first. Usually there is exactly one. Only directories of entry_count entries are read when
// it is given (libzip's count, to compare with). May throw std::bad_alloc.
std::vector<CentralDirectory> find_central_directories(int fd, uint64_t file_size,
                                                       std::optional<uint64_t> entry_count = std::nullopt);

// Reads each entry's local header and fills in data_offset.
void read_local_headers(int fd, uint64_t file_size, CentralDirectory& directory);

// Why the entries cannot be extracted safely, or "" when they can: the byte ranges of two entries
// (local header through the end of the compressed data) overlap, or an entry's data runs into the
// central directory. Entries without data (folders and empty files) may share their ranges with each
// other. Needs read_local_headers(); entries whose local header is missing are left out, since they
// cannot be read.
std::string find_unsafe_layout(const CentralDirectory& directory);

} // namespace vorn::zip
