// xbase_open_bench ENGINE TABLE REPETITIONS
// Loads the engine module, then times REPETITIONS rounds of open, first record, reading field 0 as
// text and close on TABLE. Prints one line: "median_ns=N p90_ns=N max_rss_kb=N".
#include "sde61.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ENGINE TABLE REPETITIONS\n", argv[0]);
        return 2;
    }
    // RTLD_NOW resolves the engine's symbols here, so no lazy binding falls into the first timed
    // round.
    void* lib = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    // decltype only borrows the signatures from the header, so the program needs no link against
    // the engine.
    auto open = reinterpret_cast<decltype(sde_open)*>(::dlsym(lib, "sde_open"));
    auto first = reinterpret_cast<decltype(sde_first)*>(::dlsym(lib, "sde_first"));
    auto text = reinterpret_cast<decltype(sde_get_field_text)*>(::dlsym(lib, "sde_get_field_text"));
    auto close = reinterpret_cast<decltype(sde_close)*>(::dlsym(lib, "sde_close"));
    if (!open || !first || !text || !close) {
        std::fprintf(stderr, "entry point missing\n");
        return 1;
    }
    long repetitions = std::strtol(argv[3], nullptr, 10);
    std::vector<long long> ns;
    ns.reserve(static_cast<size_t>(std::max(repetitions, 1L)));
    // The engine's interface promises that 256 bytes hold any field's text, so SDE_ERR_BUFFER
    // cannot end a round.
    char value[256];
    for (long i = 0; i < repetitions; ++i) {
        auto start = std::chrono::steady_clock::now();
        sde_table* table = nullptr;
        uint32_t length = 0;
        // The || chain runs the calls in the order the engine requires and stops at the first
        // failure. A table without records still passes: first() succeeds and the text is "".
        if (open(argv[2], SDE_OPEN_SHARED_READ, &table) != SDE_OK || first(table, nullptr) != SDE_OK ||
            text(table, 0, value, sizeof value, &length) != SDE_OK) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        // Closing comes before the second clock reading, so its cost is part of the sample.
        close(table);
        ns.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ns.begin(), ns.end());
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Both figures are picked by index from the sorted samples, without interpolation: 10 rounds
    // give ns[5] and ns[9], the sixth smallest and the largest.
    std::printf("median_ns=%lld p90_ns=%lld max_rss_kb=%ld\n", ns[ns.size() / 2], ns[ns.size() * 9 / 10],
                usage.ru_maxrss);
    ::dlclose(lib);
    return 0;
}
