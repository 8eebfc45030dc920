// The tags of the structural index: found beside the table in any letter case, read from the tag
// directory, and a broken index or a tag without name or key refused as an invalid index.
#include "xbase_test_support.h"

#include "xbase_writer/little_endian.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn::xbase_test {
namespace {

using Bytes = std::vector<uint8_t>;
namespace at = test::cdx_at;

// Bit 0x01 of the table flags is what makes the open look for an index at all. Every test that
// goes through this helper depends on it, because with the flag clear even a garbage index file is
// passed over.
test::DbfTable indexed_table() {
    test::DbfTable t = control_table({"/upd"});
    t.table_flags = 0x01;
    return t;
}

const test::CdxIndex kTwoTags{{{"UPDDIR", "upper(upddir)", ""}, {"VERSION", "version", "!deleted()"}}};

// Both files are written before the open, since the index is read as part of opening the table.
// The result is handed back unchecked so that tests of broken indexes can expect a failure.
// Callers declare their TempDir before the Opened, so the table handle is closed before the folder
// object goes away.
Opened open_with_index(const TempDir& dir, const std::string& table_name, const std::string& index_name,
                       const Bytes& index, const test::DbfTable& table = indexed_table()) {
    test::write_bytes(dir / table_name, test::dbf_bytes(table));
    test::write_bytes(dir / index_name, index);
    return open_table(dir / table_name);
}

TEST(StructuralIndex, ReportsTagsInDirectoryOrderWithKeyAndFor) {
    TempDir dir;
    Opened o = open_with_index(dir, "CONTROL.DBF", "CONTROL.CDX", test::cdx_bytes(kTwoTags));
    ASSERT_EQ(o.result, SDE_OK);
    // The comparison is of whole vectors, so order counts as well as content: an extra, missing or
    // swapped tag fails it.
    EXPECT_EQ(tags_of(o.table.get()),
              (std::vector<Tag>{{"UPDDIR", "upper(upddir)", ""}, {"VERSION", "version", "!deleted()"}}));
}

TEST(StructuralIndex, WalksADirectorySpreadOverSiblingLeaves) {
    test::CdxIndex index;
    std::vector<Tag> expected;
    for (int i = 0; i < 7; ++i) {
        std::string name = "TAG" + std::to_string(i);
        index.tags.push_back({name, "key" + std::to_string(i), ""});
        expected.push_back({name, "key" + std::to_string(i), ""});
    }
    // Seven tags at three to a leaf give leaves of 3, 3 and 1 tags.
    index.tags_per_leaf = 3;
    test::CdxLayout layout;
    Bytes bytes = test::cdx_bytes(index, &layout);
    // Checks the premise of the test: if the writer put all tags in one leaf, the sibling links
    // would not be followed and the test would pass without proving anything.
    ASSERT_EQ(layout.directory_leaves.size(), 3u);
    TempDir dir;
    Opened o = open_with_index(dir, "CONTROL.DBF", "CONTROL.CDX", bytes);
    ASSERT_EQ(o.result, SDE_OK);
    EXPECT_EQ(tags_of(o.table.get()), expected);
}

TEST(StructuralIndex, IgnoredWhenTheTableIsNotFlagged) {
    TempDir dir;
    test::DbfTable table = control_table({"/upd"});
    // These 100 bytes would be refused with SDE_ERR_INDEX if they were read, as the
    // shorter_than_a_header row shows for a flagged table. An SDE_OK here therefore means the file
    // beside the table was left alone.
    Opened o = open_with_index(dir, "CONTROL.DBF", "CONTROL.CDX", Bytes(100, 0xEE), table);
    ASSERT_EQ(o.result, SDE_OK);
    EXPECT_EQ(table_info(o.table.get()).tag_count, 0u);
}

struct Spelling {
    const char* name;
    const char* table;
    const char* index;
    // False means the file must not be taken for the table's index; the open still succeeds and
    // reports no tags.
    bool found;
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// its raw bytes.
void PrintTo(const Spelling& s, std::ostream* os) {
    *os << s.name;
}

// Base name and extension are matched without regard to case, and a .DBC table pairs with .dcx in
// place of .cdx. The rows not to be found also get a sound index with two tags, so a wrong match
// shows up as a tag count of 2 instead of 0. The names become part of the test names and may hold
// only letters, digits and underscores.
const Spelling kSpellings[] = {
    {"upper_case", "CONTROL.DBF", "CONTROL.CDX", true},
    {"extension_in_lower_case", "CONTROL.DBF", "CONTROL.cdx", true},
    {"extension_in_mixed_case", "calls.dbf", "calls.Cdx", true},
    {"base_name_in_another_case", "CONTROL.DBF", "control.cdx", true},
    {"database_container_uses_dcx", "vorn.DBC", "vorn.dcx", true},
    {"other_base_name", "CONTROL.DBF", "CONTROL2.CDX", false},
    {"other_extension", "CONTROL.DBF", "CONTROL.IDX", false},
    {"cdx_beside_a_container", "vorn.DBC", "vorn.CDX", false},
};

class IndexSpelling : public ::testing::TestWithParam<Spelling> {};

TEST_P(IndexSpelling, IsFoundBesideTheTable) {
    const Spelling& s = GetParam();
    TempDir dir;
    Opened o = open_with_index(dir, s.table, s.index, test::cdx_bytes(kTwoTags));
    ASSERT_EQ(o.result, SDE_OK); // an absent index is no failure
    EXPECT_EQ(table_info(o.table.get()).tag_count, s.found ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(StructuralIndex, IndexSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StructuralIndex, AFolderOfTheIndexNameIsNoIndex) {
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(indexed_table()));
    // A folder of the matching name counts as an absent index, not as a broken one, so the open
    // must succeed without tags.
    std::filesystem::create_directory(dir / "CONTROL.CDX");
    Opened o = open_table(dir / "CONTROL.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    EXPECT_EQ(table_info(o.table.get()).tag_count, 0u);
}

// Four tags over two directory leaves under an interior root; each row breaks one thing.
struct Break {
    const char* name;
    // Edits the bytes of a sound index in place; the layout gives the offsets of its nodes and tag
    // headers as they were written.
    std::function<void(Bytes&, const test::CdxLayout&)> apply;
};

void PrintTo(const Break& b, std::ostream* os) {
    *os << b.name;
}

// Used as an offset, the size points just past the last byte, the smallest offset that lies wholly
// outside the file.
uint32_t size_of(const Bytes& b) {
    return static_cast<uint32_t>(b.size());
}

// Each row must leave everything but its one fault intact, or it would no longer show which check
// refuses the index. Mind the byte order: child pointers in interior nodes are big-endian, while
// sibling pointers, counts and header fields are little-endian.
const Break kBreaks[] = {
    {"empty_file", [](Bytes& b, auto&) { b.clear(); }},
    {"shorter_than_a_header", [](Bytes& b, auto&) { b.resize(1000); }},
    {"directory_root_past_file", [](Bytes& b, auto&) { test::put_le32(b, at::root, size_of(b)); }},
    {"directory_root_in_header", [](Bytes& b, auto&) { test::put_le32(b, at::root, 512); }},
    {"directory_not_compact", [](Bytes& b, auto&) { b[14] = 0; }},
    {"directory_key_length_zero", [](Bytes& b, auto&) { test::put_le16(b, at::key_length, 0); }},
    {"directory_key_length_too_long", [](Bytes& b, auto&) { test::put_le16(b, at::key_length, 500); }},
    {"interior_child_is_itself",
     [](Bytes& b, auto& l) {
         // The descent from the root would never reach a leaf if the reader followed this pointer
         // without noticing the cycle.
         test::put_be32(b, l.directory_root + at::first_child_pointer, l.directory_root);
     }},
    {"interior_child_past_file",
     [](Bytes& b, auto& l) { test::put_be32(b, l.directory_root + at::first_child_pointer, size_of(b)); }},
    {"interior_without_entries",
     [](Bytes& b, auto& l) { test::put_le16(b, l.directory_root + at::key_count, 0); }},
    {"right_sibling_is_itself",
     [](Bytes& b, auto& l) {
         // The last leaf, which should end the chain, becomes a cycle of one node.
         test::put_le32(b, l.directory_leaves[1] + at::right_sibling, l.directory_leaves[1]);
     }},
    {"right_sibling_loops_back",
     [](Bytes& b, auto& l) {
         // A cycle of two nodes, 0 to 1 and back to 0. Comparing a node only with its own sibling
         // pointer would miss it.
         test::put_le32(b, l.directory_leaves[1] + at::right_sibling, l.directory_leaves[0]);
     }},
    {"right_sibling_past_file",
     [](Bytes& b, auto& l) {
         // The offset itself is inside the file, but only 100 bytes follow it, fewer than a node's
         // 512. A check of the start offset alone would let this pass.
         test::put_le32(b, l.directory_leaves[0] + at::right_sibling, size_of(b) - 100);
     }},
    {"right_sibling_is_interior",
     [](Bytes& b, auto& l) {
         // Leads the walk along the leaves to a node of the other kind, whose content cannot be
         // read as leaf entries.
         test::put_le32(b, l.directory_leaves[1] + at::right_sibling, l.directory_root);
     }},
    {"leaf_entries_overflow_node",
     [](Bytes& b, auto& l) { test::put_le16(b, l.directory_leaves[0] + at::key_count, 200); }},
    {"leaf_entry_size_zero",
     [](Bytes& b, auto& l) { b[l.directory_leaves[0] + at::leaf_bytes_per_entry] = 0; }},
    {"leaf_key_longer_than_key_length",
     [](Bytes& b, auto& l) {
         // Rewrites the first packed entry, which follows the 24-byte node header. The tag
         // header's offset stays in the low 24 bits, the next four bits get 1 and the top four get
         // 15, so the two counts add up to 16 bytes, more than a directory key may have.
         test::put_le32(b, l.directory_leaves[0] + 24, l.tag_headers[0] | 15u << 28 | 1u << 24);
     }},
    {"tag_header_past_file",
     [](Bytes& b, auto& l) { test::put_le32(b, l.directory_leaves[0] + 24, size_of(b) - 512); }},
    {"tag_root_past_file",
     [](Bytes& b, auto& l) { test::put_le32(b, l.tag_headers[1] + at::root, size_of(b)); }},
    {"tag_key_length_zero",
     [](Bytes& b, auto& l) { test::put_le16(b, l.tag_headers[2] + at::key_length, 0); }},
    {"tag_key_expression_past_pool",
     [](Bytes& b, auto& l) { test::put_le16(b, l.tag_headers[3] + at::key_expression_length, 513); }},
    {"tag_for_clause_past_pool",
     [](Bytes& b, auto& l) { test::put_le16(b, l.tag_headers[3] + at::for_start, 600); }},
};

class BrokenIndex : public ::testing::TestWithParam<Break> {};

TEST_P(BrokenIndex, IsAnInvalidIndex) {
    // Four tags at two to a leaf give the two leaves and four tag headers that the rows of kBreaks
    // address by index, up to directory_leaves[1] and tag_headers[3].
    test::CdxIndex index{{{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}, {"D", "d", "!deleted()"}}, 2};
    test::CdxLayout layout;
    Bytes bytes = test::cdx_bytes(index, &layout);
    ASSERT_EQ(layout.directory_leaves.size(), 2u);
    GetParam().apply(bytes, layout);
    TempDir dir;
    Opened o = open_with_index(dir, "CONTROL.DBF", "CONTROL.CDX", bytes);
    EXPECT_EQ(o.result, SDE_ERR_INDEX);
    // The table file itself is sound, yet no handle is given out: a flagged table with a broken
    // index does not open at all.
    EXPECT_EQ(o.table, nullptr);
}

INSTANTIATE_TEST_SUITE_P(StructuralIndex, BrokenIndex, ::testing::ValuesIn(kBreaks),
                         [](const auto& info) { return std::string(info.param.name); });

struct IncompleteTag {
    const char* name;
    test::CdxTag tag;
};

void PrintTo(const IncompleteTag& t, std::ostream* os) {
    *os << t.name;
}

// A key of blanks counts as no key. The last row passes its length of 3 explicitly, because a
// plain literal would end at the NUL and merely repeat the without_name row.
const IncompleteTag kIncomplete[] = {
    {"without_name", {"", "upper(upddir)", ""}},
    {"without_key_expression", {"UPDDIR", "", ""}},
    {"with_blank_key_expression", {"UPDDIR", "   ", ""}},
    {"name_ended_by_a_leading_nul", {std::string("\0AB", 3), "upper(upddir)", ""}}, // a fuzzer finding
};

class TagWithout : public ::testing::TestWithParam<IncompleteTag> {};

TEST_P(TagWithout, FailsTheOpenAsInvalidIndex) {
    // A complete tag stands beside the incomplete one, so the test also shows that a bad tag fails
    // the whole open and is not just left out of the list.
    test::CdxIndex index{{{"VERSION", "version", ""}, GetParam().tag}};
    TempDir dir;
    Opened o = open_with_index(dir, "CONTROL.DBF", "CONTROL.CDX", test::cdx_bytes(index));
    EXPECT_EQ(o.result, SDE_ERR_INDEX);
    EXPECT_EQ(o.table, nullptr);
}

INSTANTIATE_TEST_SUITE_P(StructuralIndex, TagWithout, ::testing::ValuesIn(kIncomplete),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorn::xbase_test
