#pragma once
// The table pack: one engine object for the run, created at the pack's initialization without
// loading the library, loaded when a table component finishes loading, unloaded at the pack's
// finalization (after the forms and their table components are gone).
#include "vorn/rtl/units.h"
#include "vorn/table/sdelibrary.h"

namespace vorn::table {

// The library the table component loads, by its plain name.
inline constexpr const char* EngineLibraryName = "SDE61.DLL";

// The engine object of the run; null before the pack's initialization and after its finalization.
SdeLibrary* engine();

// Makes sure the engine is loaded. When it cannot be, shows "Unable to load required Apollo DLL",
// asks the application to end and returns false; raises nothing.
bool requireEngine();

// The engine object, loaded, for a call into it; raises EApolloError when it is not loaded.
const SdeEntryPoints& engineApi();

extern const rtl::Unit packUnit;

} // namespace vorn::table
