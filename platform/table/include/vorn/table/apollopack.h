#pragma once
// The table pack: one engine object for the run, created at the pack's initialization without
// loading the library, loaded when a table component finishes loading, unloaded at the pack's
// finalization (after the forms and their table components are gone).
#include "vorn/rtl/units.h"

namespace vorn::table {

// The library the table component loads, by its plain name.
inline constexpr const char* EngineLibraryName = "SDE61.DLL";

extern const rtl::Unit packUnit;

} // namespace vorn::table
