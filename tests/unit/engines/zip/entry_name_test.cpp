// Stored names turned into paths below the base folder, and the names refused.
#include "entry_name.h"

#include <gtest/gtest.h>

namespace vorn::zip {
namespace {

struct NameCase {
    const char* label;
    const char* stored;
    bool refused;
    std::vector<std::string> folders;
    std::string leaf;
};

class EntryNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(EntryNameTest, ParsesOrRefuses) {
    const NameCase& c = GetParam();
    auto path = parse_entry_name(c.stored);
    ASSERT_EQ(!path.has_value(), c.refused);
    if (!path) return;
    EXPECT_EQ(path->folders, c.folders);
    EXPECT_EQ(path->leaf, c.leaf);
    EXPECT_EQ(path->is_folder, c.leaf.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryNameTest,
    testing::Values(
        NameCase{"plain", "a.txt", false, {}, "a.txt"},
        NameCase{"nested", "a/b/c.txt", false, {"a", "b"}, "c.txt"},
        NameCase{"backslashes", "a\\b\\c.txt", false, {"a", "b"}, "c.txt"},
        NameCase{"dots_and_doubled_separators", "./a//./b.txt", false, {"a"}, "b.txt"},
        NameCase{"folder", "a/b/", false, {"a", "b"}, ""},
        NameCase{"folder_backslash", "a\\", false, {"a"}, ""},
        NameCase{"dots_inside_a_name", "a/..b/c..", false, {"a", "..b"}, "c.."},
        NameCase{"colon_later_is_a_name", "a/b:c", false, {"a"}, "b:c"},
        NameCase{"parent", "../x", true, {}, ""}, NameCase{"parent_inside", "a/../../x", true, {}, ""},
        NameCase{"parent_backslash", "..\\x", true, {}, ""}, NameCase{"parent_at_end", "a/..", true, {}, ""},
        NameCase{"absolute", "/etc/x", true, {}, ""}, NameCase{"absolute_backslash", "\\x", true, {}, ""},
        NameCase{"drive", "C:x", true, {}, ""}, NameCase{"drive_root", "c:\\windows\\x", true, {}, ""},
        NameCase{"empty", "", true, {}, ""}, NameCase{"only_dot", ".", true, {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip
