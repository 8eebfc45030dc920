// A structural compound index (.CDX) described by its tags, written with a real tag directory: a
// B-tree whose leaves name each tag and point to its header. The tags' own trees are empty leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct CdxTag {
    std::string name; // up to 10 bytes; "" writes a tag without a name
    std::string key_expression;
    std::string for_expression; // "" for none
    uint16_t key_length = 10;   // of the tag's keys, not of the directory's
};

struct CdxIndex {
    std::vector<CdxTag> tags;
    size_t tags_per_leaf = 30; // smaller values spread the directory over leaves under an interior root
};

// Where things landed, so that tests can break them on purpose.
struct CdxLayout {
    uint32_t directory_root = 0;
    std::vector<uint32_t> directory_leaves; // left to right
    std::vector<uint32_t> tag_headers;      // in tag order
};

namespace cdx_at {
inline constexpr size_t root = 0; // in any header
inline constexpr size_t key_length = 12;
inline constexpr size_t for_start = 504;
inline constexpr size_t for_length = 506;
inline constexpr size_t key_expression_length = 510;
inline constexpr size_t key_count = 2; // in any node
inline constexpr size_t left_sibling = 4;
inline constexpr size_t right_sibling = 8;
inline constexpr size_t first_child_pointer = 12 + 10 + 4; // interior node of the directory
inline constexpr size_t leaf_bytes_per_entry = 23;
} // namespace cdx_at

std::vector<uint8_t> cdx_bytes(const CdxIndex& index, CdxLayout* layout = nullptr);

} // namespace vorn::test
