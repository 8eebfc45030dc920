// An open table: its header, its first record and the tags of its structural index.
#pragma once

#include "read_only_file.h"
#include "table_header.h"
#include "tag_directory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn::xbase {

enum class OpenStatus { ok, table_unusable, index_broken };

class Table {
public:
    // Reads the header, the first record and, when the table flags name one, the structural
    // index's tag directory. Never reads further into the file.
    static OpenStatus open(const std::string& file_name, std::unique_ptr<Table>& out);

    const TableHeader& header() const { return header_; }
    const std::vector<IndexTag>& tags() const { return tags_; }
    bool has_first_record() const { return !first_record_.empty(); }
    uint8_t first_delete_flag() const { return first_record_.empty() ? 0 : first_record_[0]; }

    // Makes the first record current; false when there is none.
    bool move_first();
    bool has_current() const { return current_; }

    // The stored bytes of field `index` in the current record; there must be one.
    std::span<const uint8_t> field_bytes(size_t index) const;

private:
    Table(ReadOnlyFile file, TableHeader header) : file_(std::move(file)), header_(std::move(header)) {}

    ReadOnlyFile file_; // held open until the table is closed
    TableHeader header_;
    std::vector<uint8_t> first_record_;
    std::vector<IndexTag> tags_;
    bool current_ = false;
};

} // namespace vorn::xbase
