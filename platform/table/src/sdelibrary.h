#pragma once
// The xBase engine library, loaded by name at run time with every entry point the table component
// uses bound; a missing library and a missing entry point are the same failure.
#include "sde61.h"

#include <memory>
#include <string>

namespace vorn::table {

struct SdeEntryPoints {
    decltype(&sde_version) version = nullptr;
    decltype(&sde_open) open = nullptr;
    decltype(&sde_close) close = nullptr;
    decltype(&sde_get_table_info) getTableInfo = nullptr;
    decltype(&sde_get_field_info) getFieldInfo = nullptr;
    decltype(&sde_get_tag_info) getTagInfo = nullptr;
    decltype(&sde_first) first = nullptr;
    decltype(&sde_get_field_text) getFieldText = nullptr;
};

class SdeLibrary {
public:
    // The file name is passed to the system's library search as it is.
    explicit SdeLibrary(std::string fileName);
    // Unloads the library when it is loaded.
    ~SdeLibrary();
    SdeLibrary(const SdeLibrary&) = delete;
    SdeLibrary& operator=(const SdeLibrary&) = delete;

    const std::string& fileName() const { return fileName_; }
    // Loads the library and binds its entry points, unless that is done already. On failure nothing
    // is held and the result is false; a library of another major version counts as a failure.
    bool load();
    bool isLoaded() const { return handle_ != nullptr; }
    // Unloads the library; what the system says about it is ignored. The entry points are gone then.
    void unload();
    // Only while loaded.
    const SdeEntryPoints& api() const { return api_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::string fileName_;
    std::unique_ptr<void, Closer> handle_;
    SdeEntryPoints api_;
};

} // namespace vorn::table
