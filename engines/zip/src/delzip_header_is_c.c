/* Compiled as C into the library: the interface header must stay plain C, and its structs must keep
 * the layout that callers built against an older header rely on (fields are only ever added at the
 * end, and the size always comes first). */
#include "delzip.h"

#include <stddef.h>

_Static_assert(offsetof(DZ_Progress, size) == 0, "size comes first");
_Static_assert(offsetof(DZ_Problem, size) == 0, "size comes first");
_Static_assert(offsetof(DZ_UnzRequest, size) == 0, "size comes first");
_Static_assert(offsetof(DZ_UnzResult, size) == 0, "size comes first");

/* Pointers and 64-bit fields are aligned by the platform; these are the figures of a 64-bit build. */
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
_Static_assert(offsetof(DZ_Progress, name) == 8, "DZ_Progress layout");
_Static_assert(offsetof(DZ_Progress, all_total) == 56, "DZ_Progress layout");
_Static_assert(sizeof(DZ_Progress) == 64, "DZ_Progress layout");
_Static_assert(offsetof(DZ_Problem, text) == 16, "DZ_Problem layout");
_Static_assert(sizeof(DZ_Problem) == 24, "DZ_Problem layout");
_Static_assert(offsetof(DZ_UnzRequest, archive) == 8, "DZ_UnzRequest layout");
_Static_assert(offsetof(DZ_UnzRequest, base_dir) == 16, "DZ_UnzRequest layout");
_Static_assert(offsetof(DZ_UnzRequest, options) == 40, "DZ_UnzRequest layout");
_Static_assert(offsetof(DZ_UnzRequest, context) == 48, "DZ_UnzRequest layout");
_Static_assert(offsetof(DZ_UnzRequest, problem) == 72, "DZ_UnzRequest layout");
_Static_assert(sizeof(DZ_UnzRequest) == 80, "DZ_UnzRequest layout");
_Static_assert(offsetof(DZ_UnzResult, entries) == 8, "DZ_UnzResult layout");
_Static_assert(offsetof(DZ_UnzResult, detail) == 56, "DZ_UnzResult layout");
_Static_assert(sizeof(DZ_UnzResult) == 312, "DZ_UnzResult layout");
#endif
