#pragma once
// The utility unit: the English weekday and month names.
#include "vorn/rtl/units.h"

#include <array>
#include <string_view>

namespace qelUtils {

// Constant texts from the start of the program; the unit's finalization empties every entry.
extern std::array<std::string_view, 8> DayNames;
extern std::array<std::string_view, 12> MonthNames;

extern const vorn::rtl::Unit unit;

} // namespace qelUtils
