// The .DBF header and field descriptors, checked against the file they came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn::xbase {

struct FieldDescriptor {
    std::string name; // as stored, up to 11 bytes
    uint8_t type = 0;
    uint8_t width = 0;
    uint8_t decimals = 0;
    uint8_t flags = 0;
    uint32_t offset = 0; // in the record; the delete flag is at 0
};

struct TableHeader {
    uint8_t version = 0;
    uint32_t record_count = 0;
    uint16_t header_length = 0;
    uint16_t record_length = 0;
    bool encrypted = false;
    uint8_t table_flags = 0;
    uint8_t code_page_mark = 0;
    std::vector<FieldDescriptor> fields;
};

// Bytes of the fixed header part, which holds the header length.
inline constexpr size_t kHeaderPrefixSize = 32;

// The header length that the prefix claims, when a header of that length could hold a table and fits
// in a file of file_size bytes.
std::optional<uint16_t> plausible_header_length(std::span<const uint8_t> prefix, uint64_t file_size);

// Parses the whole header (header_length bytes); empty when it does not describe a table.
std::optional<TableHeader> parse_table_header(std::span<const uint8_t> header);

} // namespace vorn::xbase
