/*
 * Decides whether an archive entry's name is selected by a list of wildcard patterns, ignoring
 * ASCII case and treating both slashes alike; matches() picks the whole path or its last part for
 * each pattern and wildcard_match() compares the two.
 */
#include "pattern_matcher.h"

namespace vorn::zip {

namespace {
char fold(char c) {
    if (c == '\\') return '/';
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
bool has_separator(std::string_view s) {
    return s.find_first_of("/\\") != std::string_view::npos;
}
} // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point: linear for the usual patterns, never recursive.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // The latest star takes one more character and the rest of the pattern is retried: for
            // "a*bc" on "abbc", the c fails at the second b, so matching resumes there with "bc".
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // With the text used up, leftover stars can stand for nothing; any other leftover means no
    // match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

PatternMatcher::PatternMatcher(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {
    all_ = patterns_.empty();
}

bool PatternMatcher::matches(std::string_view name) const {
    if (all_) return true;
    std::string_view trimmed = name;
    // Without this, a folder entry such as "docs/" would have an empty last part.
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.remove_suffix(1);
    size_t cut = trimmed.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1);
    for (const auto& pattern : patterns_) {
        // "*.*" means every name, also one without a dot, as on the platform the archives come from.
        if (pattern == "*.*" || pattern == "*") return true;
        if (wildcard_match(pattern, has_separator(pattern) ? trimmed : last)) return true;
    }
    return false;
}

} // namespace vorn::zip
