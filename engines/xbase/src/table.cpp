/*
 * Opens a table and keeps in memory what later calls need. Table::open checks the header in two
 * reads, loads the first record, then the index tags; the caller's pointer is set at the very end,
 * so a failure leaves it null. move_first and field_bytes work on the loaded record without
 * touching the file.
 */
#include "table.h"

#include "index_file_name.h"

#include <array>

namespace vorn::xbase {

namespace {

constexpr uint8_t kStructuralIndex = 0x01;
constexpr uint8_t kEndMarker = 0x1A;

} // namespace

OpenStatus Table::open(const std::string& file_name, std::unique_ptr<Table>& out) {
    out.reset();
    auto file = ReadOnlyFile::open(file_name);
    if (!file) return OpenStatus::table_unusable;

    std::array<uint8_t, kHeaderPrefixSize> prefix{};
    if (!file->read_at(0, prefix)) return OpenStatus::table_unusable;
    auto header_length = plausible_header_length(prefix, file->size());
    if (!header_length) return OpenStatus::table_unusable;
    std::vector<uint8_t> header_bytes(*header_length);
    if (!file->read_at(0, header_bytes)) return OpenStatus::table_unusable;
    auto header = parse_table_header(header_bytes);
    if (!header) return OpenStatus::table_unusable;

    std::unique_ptr<Table> table(new Table(std::move(*file), std::move(*header)));
    const TableHeader& h = table->header_;
    // The record count may claim more than the file holds: the record is there only if its bytes are,
    // and a 0x1A where it would start is the end marker, not a record.
    if (h.record_count > 0) {
        // The parser accepted at least one field of nonzero width after the delete flag, so
        // record_length is at least 2 and record[0] exists.
        std::vector<uint8_t> record(h.record_length);
        if (table->file_.read_at(h.header_length, record) && record[0] != kEndMarker)
            table->first_record_ = std::move(record);
    }

    if (h.table_flags & kStructuralIndex) {
        // A flag without a matching file is not an error: the table opens with no tags.
        if (auto index_name = find_structural_index(file_name)) {
            auto index = ReadOnlyFile::open(*index_name);
            if (!index) return OpenStatus::index_broken;
            auto tags = read_tag_directory(*index);
            if (!tags) return OpenStatus::index_broken;
            table->tags_ = std::move(*tags);
        }
    }
    out = std::move(table);
    return OpenStatus::ok;
}

bool Table::move_first() {
    current_ = has_first_record();
    return current_;
}

std::span<const uint8_t> Table::field_bytes(size_t index) const {
    const FieldDescriptor& f = header_.fields.at(index);
    // The parser kept offset + width within record_length, so the slice fits whenever a record is
    // loaded.
    return std::span<const uint8_t>(first_record_).subspan(f.offset, f.width);
}

} // namespace vorn::xbase
