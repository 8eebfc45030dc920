/* An engine library with only part of the interface: sde_get_tag_info and others are missing, so a
 * load that binds every entry point must fail. */
#include <stdint.h>

__attribute__((visibility("default"))) uint32_t sde_version(void) {
    return 1u << 16;
}

__attribute__((visibility("default"))) int32_t sde_open(const char* file_name, uint32_t flags, void** table) {
    (void)file_name;
    (void)flags;
    *table = 0;
    return 2;
}

__attribute__((visibility("default"))) void sde_close(void* table) {
    (void)table;
}
