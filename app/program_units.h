#pragma once
// The program's table of units, for the main program block and for the tests that run the program's
// units around them.
#include "vorn/rtl/units.h"

#include <span>

namespace vornupdate {

// Each unit after the units it uses; finalized in the reverse order. The last is the main program
// block's own, which has no sections.
std::span<const vorn::rtl::Unit> units();

} // namespace vornupdate
