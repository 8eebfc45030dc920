/*
 * Splits a stored name into folders and leaf by its text alone, without looking at the file
 * system.
 */
#include "entry_name.h"

namespace vorn::zip {

namespace {
bool is_separator(char c) {
    return c == '/' || c == '\\';
}
bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
} // namespace

std::optional<EntryPath> parse_entry_name(std::string_view stored) {
    if (stored.empty() || is_separator(stored.front())) return std::nullopt;
    if (stored.size() >= 2 && is_ascii_letter(stored[0]) && stored[1] == ':') return std::nullopt;

    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one past the last character so that the end closes a part too: "a/b" yields "a" at 1
    // and "b" at 3.
    for (size_t i = 0; i <= stored.size(); ++i) {
        if (i < stored.size() && !is_separator(stored[i])) continue;
        std::string_view part = stored.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        parts.emplace_back(part);
    }

    EntryPath path;
    path.is_folder = is_separator(stored.back());
    // "./" has no parts but is a folder, the base itself; "." ends without a separator and is
    // refused as a file without a name.
    if (!path.is_folder) {
        if (parts.empty()) return std::nullopt;
        path.leaf = std::move(parts.back());
        parts.pop_back();
    }
    path.folders = std::move(parts);
    return path;
}

} // namespace vorn::zip
