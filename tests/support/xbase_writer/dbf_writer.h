// A .DBF table described in code, turned into the bytes a FoxPro-compatible writer would produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

struct DbfField {
    std::string name; // up to 11 bytes, stored as given
    char type = 'C';
    uint8_t width = 10;
    uint8_t decimals = 0;
    uint8_t flags = 0;
};

struct DbfRecord {
    std::vector<std::string> values; // bytes per field, blank-padded to the width; missing ones blank
    uint8_t delete_flag = ' ';       // '*' marks the record deleted
};

struct DbfTable {
    uint8_t version = 0x30; // 0x30, 0x31 and 0x32 get the 263-byte database backlink
    std::vector<DbfField> fields;
    std::vector<DbfRecord> records;
    uint8_t table_flags = 0; // 0x01: a structural index comes with the table
    uint8_t code_page_mark = 0x03;
    bool encrypted = false;
    bool end_marker = true;                  // 0x1A after the last record
    std::optional<uint32_t> claimed_records; // record count in the header; default: the records written
    uint32_t copies = 1;                     // each record is written this many times
};

// Where the header keeps what tests make lie.
namespace dbf_at {
inline constexpr size_t record_count = 4;
inline constexpr size_t header_length = 8;
inline constexpr size_t record_length = 10;
inline constexpr size_t encryption = 15;
inline constexpr size_t table_flags = 28;
inline constexpr size_t descriptor(size_t field) {
    return 32 + 32 * field;
}
inline constexpr size_t width_in_descriptor = 16;
} // namespace dbf_at

// Throws std::invalid_argument for a description no writer could store (a value wider than its field).
std::vector<uint8_t> dbf_bytes(const DbfTable& table);

void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

} // namespace vorn::test
