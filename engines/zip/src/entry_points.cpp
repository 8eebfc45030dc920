// The six exported entry points of DelZip179.dll; everything else in the library stays hidden.
#include "abort_registry.h"
#include "delzip.h"
#include "extraction.h"

#include <dlfcn.h>

#include <exception>
#include <new>
#include <string>

namespace {
constexpr int32_t kRevision = 1;
}

DZ_API int32_t DZ_UnzExec(const DZ_UnzRequest* request, DZ_UnzResult* result) {
    try {
        return vorn::zip::extract(request, result);
    } catch (const std::bad_alloc&) {
        return DZ_ERR_NO_MEMORY;
    } catch (...) {
        return DZ_ERR_INTERNAL;
    }
}

DZ_API int32_t DZ_ZipExec(const void*) {
    return DZ_ERR_UNSUPPORTED;
}

DZ_API int32_t DZ_Version(void) {
    return DZ_INTERFACE_VERSION;
}

DZ_API int32_t DZ_PrivVersion(void) {
    return DZ_INTERFACE_VERSION * 10000 + kRevision;
}

DZ_API int32_t DZ_Abort(void* context) {
    try {
        return vorn::zip::request_abort(context) ? DZ_OK : DZ_ERR_NOT_RUNNING;
    } catch (...) {
        return DZ_ERR_INTERNAL;
    }
}

DZ_API const char* DZ_Path(void) {
    // Found once; the library's own address tells the loader which file it came from.
    static const std::string path = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&DZ_Path), &info) != 0 && info.dli_fname)
            return std::string(info.dli_fname);
        return std::string();
    }();
    return path.c_str();
}
