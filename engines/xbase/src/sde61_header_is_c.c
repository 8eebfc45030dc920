/* Compiled as C into the library: the interface header must stay plain C, and its structs must keep
 * the layout that callers built against an older header rely on. */
#include "sde61.h"

#include <stddef.h>

_Static_assert(offsetof(sde_table_info, size) == 0, "size comes first");
_Static_assert(sizeof(sde_table_info) == 44, "sde_table_info layout");
_Static_assert(offsetof(sde_field_info, size) == 0, "size comes first");
_Static_assert(offsetof(sde_field_info, type) == 16, "sde_field_info layout");
_Static_assert(sizeof(sde_field_info) == 36, "sde_field_info layout");
_Static_assert(sizeof(sde_record_info) == 20, "sde_record_info layout");
_Static_assert(offsetof(sde_record_info, size) == 0, "size comes first");
_Static_assert(offsetof(sde_tag_info, size) == 0, "size comes first");
_Static_assert(offsetof(sde_tag_info, name) == 16, "sde_tag_info layout");
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
_Static_assert(offsetof(sde_tag_info, for_expression) == 32, "sde_tag_info layout");
_Static_assert(sizeof(sde_tag_info) == 40, "sde_tag_info layout");
#endif
