#pragma once
// The texts of the data-access layer's errors, and the pattern filler they are used with.
#include <QString>
#include <initializer_list>

namespace vorn::data {

inline constexpr const char* SFieldNotFound = "Field '%s' not found";
// The pattern a component's error is given with: its name, then the text.
inline constexpr const char* SComponentError = "%s: %s";

// Fills each "%s" of the pattern with the next argument, in order; the arguments are not scanned
// for patterns themselves. A "%s" without an argument is left as it is.
QString format(const char* pattern, std::initializer_list<QString> args);

} // namespace vorn::data
