#pragma once
// The pack's engine object, as the table component reaches it (see apollopack.h for its life).
#include "sdelibrary.h"

namespace vorn::table {

// The engine object of the run; null before the pack's initialization and after its finalization.
SdeLibrary* engine();

// Makes sure the engine is loaded. When it cannot be, shows "Unable to load required Apollo DLL",
// asks the application to end and returns false; raises nothing.
bool requireEngine();

// The engine object, loaded, for a call into it; raises EApolloError when it is not loaded.
const SdeEntryPoints& engineApi();

} // namespace vorn::table
