#pragma once
// The units of the form layer, for the program's table of units.
#include "vorn/rtl/units.h"

namespace vorn::forms {

// Creates the toolkit, the screen object and the application object; at the end destroys them.
extern const rtl::Unit controlsUnit;
// At the end runs the application's done step again, which finds nothing left by then.
extern const rtl::Unit formsUnit;
// Installs the application's initialization hook. There is no COM to initialize here.
extern const rtl::Unit comUnit;

} // namespace vorn::forms
