#pragma once
// DZ_UnzExec without the C boundary: the whole extraction of one request.
#include "delzip.h"

namespace vorn::zip {

// Same contract as DZ_UnzExec; may throw std::bad_alloc, which the entry point turns into a result.
int32_t extract(const DZ_UnzRequest* request, DZ_UnzResult* result);

} // namespace vorn::zip
