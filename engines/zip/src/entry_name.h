#pragma once
// Turns a stored entry name into the parts of a path below the base folder, refusing names that
// would leave it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::zip {

struct EntryPath {
    std::vector<std::string> folders; // folders below the base, outermost first
    std::string leaf;                 // the file's name; empty for a folder entry
    bool is_folder = false;
};

// Backslashes count as separators; "." and empty parts are dropped. Returns nothing for an absolute
// name, a leading drive letter ("C:"), any ".." part, or a file entry without a name.
std::optional<EntryPath> parse_entry_name(std::string_view stored);

} // namespace vorn::zip
