// Loads DelZip179.dll by its plain name (found beside this program through its RUNPATH, as the
// program finds it) and extracts one archive with every entry selected, then prints one line of
// figures: result, counts, wall time, peak memory of this process, and the longest time the calling
// thread went without a progress callback (from the call to the first, between two, from the last to
// the return): how long a caller pumping its messages there would leave them waiting.
//
//   unzip_engine_driver ARCHIVE BASE_DIR [PASSWORD]
#include "delzip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>

namespace {

const char* g_password = nullptr;
std::chrono::steady_clock::time_point g_last;
double g_max_gap = 0;

void note_pump() {
    auto now = std::chrono::steady_clock::now();
    g_max_gap = std::max(g_max_gap, std::chrono::duration<double>(now - g_last).count());
    g_last = now;
}

int on_progress(void*, const DZ_Progress*) {
    note_pump();
    return 0;
}

int answer_password(void*, const char*, uint32_t, char* buffer, size_t size) {
    if (g_password == nullptr) return DZ_PASSWORD_CANCEL;
    std::snprintf(buffer, size, "%s", g_password);
    return DZ_PASSWORD_GIVEN;
}

void print_problem(void*, const DZ_Problem* p) {
    std::fprintf(stderr, "entry failed: %s: %s (%s)\n", p->name, DZ_ResultText(p->code), p->text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE BASE_DIR [PASSWORD]\n", argv[0]);
        return 2;
    }
    if (argc > 3) g_password = argv[3];

    void* library = dlopen("DelZip179.dll", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load DelZip179.dll: %s\n", dlerror());
        return 2;
    }
    auto version = reinterpret_cast<DZ_VersionFn>(dlsym(library, "DZ_Version"));
    auto unz_exec = reinterpret_cast<DZ_UnzExecFn>(dlsym(library, "DZ_UnzExec"));
    if (version == nullptr || unz_exec == nullptr || version() != DZ_INTERFACE_VERSION) {
        std::fprintf(stderr, "DelZip179.dll lacks an entry point or has another version\n");
        dlclose(library);
        return 2;
    }

    const char* patterns[] = {"*.*"};
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = argv[1];
    request.base_dir = argv[2];
    request.patterns = patterns;
    request.pattern_count = 1;
    request.options = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
    request.password_tries = 1;
    request.password = answer_password;
    request.progress = on_progress;
    request.problem = print_problem;
    DZ_UnzResult result{};
    result.size = sizeof result;

    auto start = std::chrono::steady_clock::now();
    g_last = start;
    int32_t rc = unz_exec(&request, &result);
    note_pump();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf(
        "rc=%d extracted=%llu failed=%llu bytes=%llu seconds=%.3f maxrss_kib=%ld max_gap_ms=%.1f%s%s\n", rc,
        static_cast<unsigned long long>(result.extracted), static_cast<unsigned long long>(result.failed),
        static_cast<unsigned long long>(result.bytes_written), seconds, usage.ru_maxrss, g_max_gap * 1000,
        result.detail[0] ? " detail=" : "", result.detail);
    dlclose(library);
    return rc == DZ_OK ? 0 : 1;
}
