/*
 * Loads the engine library and binds its entry points, all or nothing. The work is done on local
 * copies that are stored only when every check has passed, so while isLoaded is true no entry
 * point is null.
 */
#include "sdelibrary.h"

#include <dlfcn.h>

namespace vorn::table {

void SdeLibrary::Closer::operator()(void* handle) const {
    // A failed unload changes nothing for us: the process is about to end or the entry points are
    // forgotten anyway.
    ::dlclose(handle);
}

SdeLibrary::SdeLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

SdeLibrary::~SdeLibrary() {
    unload();
}

namespace {
// The slot's own type decides the cast, so each symbol takes the signature declared in
// SdeEntryPoints.
template <class F> bool bind(void* handle, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(handle, name));
    return slot != nullptr;
}
} // namespace

bool SdeLibrary::load() {
    if (isLoaded()) return true;
    // RTLD_NOW makes an unresolved function in the library fail here and not at a later call.
    std::unique_ptr<void, Closer> handle(::dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) return false;
    SdeEntryPoints api;
    void* h = handle.get();
    const bool bound = bind(h, "sde_version", api.version) && bind(h, "sde_open", api.open) &&
                       bind(h, "sde_close", api.close) && bind(h, "sde_get_table_info", api.getTableInfo) &&
                       bind(h, "sde_get_field_info", api.getFieldInfo) &&
                       bind(h, "sde_get_tag_info", api.getTagInfo) && bind(h, "sde_first", api.first) &&
                       bind(h, "sde_get_field_text", api.getFieldText);
    // bound is tested first, as version may be null without it. The major number is the upper
    // half: 0x00060001 gives 6. Returning here lets the local handle unload the library.
    if (!bound || (api.version() >> 16) != SDE61_VERSION_MAJOR) return false;
    handle_ = std::move(handle);
    api_ = api;
    return true;
}

void SdeLibrary::unload() {
    api_ = {};
    handle_.reset();
}

} // namespace vorn::table
