// Feeds arbitrary bytes to the engine as an archive file and extracts it into a fresh folder: the
// directory read, every entry's checks and the writing path all see damaged input. Each input is
// extracted twice, with one worker and with sixteen, and both must end alike.
#include "delzip.h"
#include "extraction.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Archives that inflate to a lot would make the run slow without finding more; stop them early.
constexpr uint64_t kMaxOutput = 16u << 20;

const fs::path& work_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz_zip.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(work_folder(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

int stop_when_large(void*, const DZ_Progress* p) {
    return p->all_done > kMaxOutput ? 1 : 0;
}

int give_password(void*, const char*, uint32_t attempt, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%s", attempt == 1 ? "password" : "s3cret");
    return DZ_PASSWORD_GIVEN;
}

void keep_problem(void* context, const DZ_Problem* p) {
    // Copying the strings also shows a dangling one under the sanitizer.
    static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(p->code) + " " + p->name +
                                                               ": " + p->text);
}

struct Run {
    int32_t rc;
    DZ_UnzResult result;
    std::vector<std::string> problems;
};

Run extract(const std::string& archive_name, const fs::path& out, const char* workers) {
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directory(out);
    ::setenv("VORN_ZIP_WORKERS", workers, 1);
    std::string base = out.string();
    const char* patterns[] = {"*.*"};
    Run run{};
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = archive_name.c_str();
    request.base_dir = base.c_str();
    request.patterns = patterns;
    request.pattern_count = 1;
    request.options = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
    request.password_tries = 2;
    request.context = &run.problems;
    request.progress = stop_when_large;
    request.password = give_password;
    request.problem = keep_problem;
    run.result.size = sizeof run.result;
    run.rc = vorn::zip::extract(&request, &run.result);
    const DZ_UnzResult& r = run.result;
    if (run.rc == DZ_ERR_INTERNAL || r.extracted + r.failed + r.skipped > r.selected) std::abort();
    fs::remove_all(out, ignored);
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& work = work_folder();
    fs::path archive = work / "input.zip";
    {
        FILE* f = std::fopen(archive.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    Run one = extract(archive.string(), work / "out", "1");
    Run sixteen = extract(archive.string(), work / "out", "16");
    // A run stopped for its size stops at a point that depends on timing; every other must match.
    if (one.rc != DZ_ERR_ABORTED && sixteen.rc != DZ_ERR_ABORTED &&
        (one.rc != sixteen.rc || one.result.extracted != sixteen.result.extracted ||
         one.result.failed != sixteen.result.failed || one.result.skipped != sixteen.result.skipped ||
         one.result.bytes_written != sixteen.result.bytes_written || one.problems != sixteen.problems))
        std::abort();
    return 0;
}
