/* A stand-in for DelZip179.dll that fails the component's checks: its version is STUB_VERSION, and
 * with STUB_WITHOUT_ABORT it lacks DZ_Abort. Extracting with it writes a marker file, so a test sees
 * whether the component went on to use it. */
#include "delzip.h"

#include <stdio.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t DZ_UnzExec(const DZ_UnzRequest* request, DZ_UnzResult* result) {
    (void)request;
    (void)result;
    FILE* f = fopen("stub-was-used", "w");
    if (f) fclose(f);
    return DZ_OK;
}
EXPORT int32_t DZ_ZipExec(const void* request) {
    (void)request;
    return DZ_ERR_UNSUPPORTED;
}
EXPORT int32_t DZ_Version(void) {
    return STUB_VERSION;
}
EXPORT int32_t DZ_PrivVersion(void) {
    return STUB_VERSION * 10000;
}
#ifndef STUB_WITHOUT_ABORT
EXPORT int32_t DZ_Abort(void* context) {
    (void)context;
    return DZ_ERR_NOT_RUNNING;
}
#endif
EXPORT const char* DZ_Path(void) {
    return "";
}
