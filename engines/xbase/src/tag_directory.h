// The tag directory of a compound index (.CDX): the B-tree at the start of the file whose leaf
// entries name each tag and point to its header.
#pragma once

#include "read_only_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn::xbase {

struct IndexTag {
    std::string name; // trailing blanks removed
    std::string key_expression;
    std::string for_expression;
    uint16_t key_length = 0;
    uint8_t options = 0;
    bool descending = false;
};

// The tags in directory order; empty when the index is broken or a tag lacks a name or a key
// expression. Reads only the directory's nodes and the tags' headers.
std::optional<std::vector<IndexTag>> read_tag_directory(const ReadOnlyFile& index);

} // namespace vorn::xbase
