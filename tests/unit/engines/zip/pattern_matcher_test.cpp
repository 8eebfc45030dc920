// Entry selection by name patterns.
#include "pattern_matcher.h"

#include <gtest/gtest.h>

namespace vorn::zip {
namespace {

// One selection check: whether the patterns, taken together, select an entry of this name.
struct PatternCase {
    const char* label;
    std::vector<std::string> patterns;
    const char* name;
    bool selected;
};

class PatternMatcherTest : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternMatcherTest, Selects) {
    const PatternCase& c = GetParam();
    // The matcher is built from the whole list, so an empty list and the place of "*.*" within it
    // are tested as well.
    EXPECT_EQ(PatternMatcher(c.patterns).matches(c.name), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternMatcherTest,
    testing::Values(
        PatternCase{"none_selects_all", {}, "a/b", true},
        PatternCase{"star_dot_star_first_selects_all", {"*.*", "x"}, "no_dot", true},
        PatternCase{"star_dot_star_later_selects_all", {"x", "*.*"}, "dir/no_dot", true},
        PatternCase{"extension_on_last_part", {"*.txt"}, "dir/read.TXT", true},
        PatternCase{"extension_mismatch", {"*.txt"}, "dir/read.txt.bak", false},
        PatternCase{"question_mark", {"a?c"}, "abc", true},
        PatternCase{"question_mark_needs_a_char", {"a?c"}, "ac", false},
        PatternCase{"with_folder_matches_whole_name", {"dir/*"}, "dir/x.txt", true},
        PatternCase{"with_folder_backslash", {"DIR\\*.txt"}, "dir/x.txt", true},
        PatternCase{"with_folder_other_folder", {"dir/*"}, "other/x.txt", false},
        PatternCase{"folder_entry_by_name", {"dir"}, "dir/", true},
        PatternCase{"many_stars_no_blowup", {"*a*a*a*a*a*a*a*b"}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip
