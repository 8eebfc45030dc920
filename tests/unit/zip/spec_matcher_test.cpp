// Entry selection by file specifications.
#include "spec_matcher.h"

#include <gtest/gtest.h>

namespace vorn::zip {
namespace {

struct SpecCase {
    // Becomes the test's name through the generator below, so it must be unique and hold only
    // letters, digits and underscores.
    const char* label;
    // An empty list is expected to select every entry.
    std::vector<std::string> specs;
    const char* name;
    bool selected;
};

class SpecMatcherTest : public testing::TestWithParam<SpecCase> {};

TEST_P(SpecMatcherTest, Selects) {
    const SpecCase& c = GetParam();
    EXPECT_EQ(SpecMatcher(c.specs).matches(c.name), c.selected);
}

// A specification without a folder is expected to match the last part of the name, ignoring case:
// "*.txt" takes "dir/read.TXT" by "read.TXT". With a folder the whole name counts, and a backslash
// equals a slash. "*.*" selects all from any position, even names with no dot.
INSTANTIATE_TEST_SUITE_P(
    Specs, SpecMatcherTest,
    testing::Values(
        SpecCase{"none_selects_all", {}, "a/b", true},
        SpecCase{"star_dot_star_first_selects_all", {"*.*", "x"}, "no_dot", true},
        SpecCase{"star_dot_star_later_selects_all", {"x", "*.*"}, "dir/no_dot", true},
        SpecCase{"extension_on_last_part", {"*.txt"}, "dir/read.TXT", true},
        SpecCase{"extension_mismatch", {"*.txt"}, "dir/read.txt.bak", false},
        SpecCase{"question_mark", {"a?c"}, "abc", true},
        SpecCase{"question_mark_needs_a_char", {"a?c"}, "ac", false},
        SpecCase{"with_folder_matches_whole_name", {"dir/*"}, "dir/x.txt", true},
        SpecCase{"with_folder_backslash", {"DIR\\*.txt"}, "dir/x.txt", true},
        SpecCase{"with_folder_other_folder", {"dir/*"}, "other/x.txt", false},
        SpecCase{"folder_entry_by_name", {"dir"}, "dir/", true},
        SpecCase{"many_stars_no_blowup", {"*a*a*a*a*a*a*a*b"}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip
