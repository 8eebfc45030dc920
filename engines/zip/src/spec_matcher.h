#pragma once
// Selects entries by the caller's file specifications.
#include <string>
#include <string_view>
#include <vector>

namespace vorn::zip {

class SpecMatcher {
public:
    // No specifications, or "*.*" first, select every entry.
    explicit SpecMatcher(std::vector<std::string> specs);

    bool selects_all() const { return all_; }
    // ASCII case is ignored; "*" and "?" are wildcards; a specification with a separator is matched
    // against the whole name, one without against the name's last part.
    bool matches(std::string_view name) const;

private:
    std::vector<std::string> specs_;
    bool all_ = false;
};

// Wildcard match, ignoring ASCII case and treating "\" like "/".
bool wildcard_match(std::string_view pattern, std::string_view text);

} // namespace vorn::zip
