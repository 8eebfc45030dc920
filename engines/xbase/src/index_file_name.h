// Finds a table's structural index: the file beside it with the same base name and the index
// extension, in whatever letter case the writing system left them.
#pragma once

#include <optional>
#include <string>

namespace vorn::xbase {

// The full name of the structural index of table_name (".CDX", or ".DCX" for a ".DBC" database
// container), or empty when there is no such regular file. Preference, for determinism: the index
// extension in the table extension's case, then in the other case, then any spelling found in the
// folder (same base name first, then the base name in another case; bytewise smallest first).
std::optional<std::string> find_structural_index(const std::string& table_name);

} // namespace vorn::xbase
