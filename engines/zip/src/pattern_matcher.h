#pragma once
// Selects entries by the caller's name patterns.
#include <string>
#include <string_view>
#include <vector>

namespace vorn::zip {

class PatternMatcher {
public:
    // No patterns select every entry; so does "*.*" among them (see matches()).
    explicit PatternMatcher(std::vector<std::string> patterns);

    // ASCII case is ignored; "*" and "?" are wildcards; a pattern with a separator is matched
    // against the whole name, one without against the name's last part.
    bool matches(std::string_view name) const;

private:
    std::vector<std::string> patterns_;
    bool all_ = false;
};

// Wildcard match, ignoring ASCII case and treating "\" like "/".
bool wildcard_match(std::string_view pattern, std::string_view text);

} // namespace vorn::zip
