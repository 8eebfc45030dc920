#include "table_header.h"

#include "byte_order.h"

#include <algorithm>

namespace vorn::xbase {

namespace {

constexpr size_t kDescriptorSize = 32;
constexpr uint8_t kTerminator = 0x0D;

bool known_version(uint8_t v) {
    // Versions whose header uses 32-byte descriptors; dBASE 7 (0x04) and others differ.
    constexpr uint8_t known[] = {0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83, 0x8B, 0xCB, 0xF5, 0xFB};
    return std::find(std::begin(known), std::end(known), v) != std::end(known);
}

} // namespace

std::optional<uint16_t> plausible_header_length(std::span<const uint8_t> prefix, uint64_t file_size) {
    if (prefix.size() < kHeaderPrefixSize) return std::nullopt;
    uint16_t length = le16(prefix, 8);
    // At least one descriptor and the terminator.
    if (length < kHeaderPrefixSize + kDescriptorSize + 1 || length > file_size) return std::nullopt;
    return length;
}

std::optional<TableHeader> parse_table_header(std::span<const uint8_t> header) {
    if (header.size() < kHeaderPrefixSize + kDescriptorSize + 1) return std::nullopt;
    TableHeader h;
    h.version = header[0];
    h.record_count = le32(header, 4);
    h.header_length = le16(header, 8);
    h.record_length = le16(header, 10);
    h.encrypted = header[15] == 0x01;
    h.table_flags = header[28];
    h.code_page_mark = header[29];
    if (!known_version(h.version) || h.header_length != header.size()) return std::nullopt;

    uint32_t offset = 1; // after the delete flag
    size_t at = kHeaderPrefixSize;
    for (;;) {
        if (at >= header.size()) return std::nullopt; // no terminator inside the header
        if (header[at] == kTerminator) break;
        if (at + kDescriptorSize > header.size()) return std::nullopt; // descriptor past the header
        auto d = header.subspan(at, kDescriptorSize);
        FieldDescriptor f;
        auto name_end = std::find(d.begin(), d.begin() + 11, uint8_t{0});
        f.name.assign(d.begin(), name_end);
        f.type = d[11];
        f.width = d[16];
        f.decimals = d[17];
        f.flags = d[18];
        f.offset = offset;
        if (f.width == 0) return std::nullopt;
        offset += f.width;
        if (offset > h.record_length) return std::nullopt; // field past the record
        h.fields.push_back(std::move(f));
        at += kDescriptorSize;
    }
    if (h.fields.empty()) return std::nullopt;
    // Trailing slack after the last field is harmless; the fields are read by their own offsets.
    return h;
}

} // namespace vorn::xbase
