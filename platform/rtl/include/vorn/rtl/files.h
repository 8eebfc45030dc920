#pragma once
#include <QString>

namespace vorn::rtl {

// Whether the name (relative to the current folder) names an existing file that is not a folder.
bool fileExists(const QString& name);

} // namespace vorn::rtl
