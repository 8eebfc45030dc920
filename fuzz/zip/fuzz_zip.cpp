// Feeds arbitrary bytes to the engine as an archive file and extracts it into a fresh folder: the
// directory read, every entry's checks and the writing path all see damaged input.
#include "delzip.h"
#include "extraction.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void ignore_problem(void*, const DZ_Problem* p) {
    // Touch the strings so that a dangling one shows up under the sanitizer.
    volatile size_t sink = std::char_traits<char>::length(p->name) + std::char_traits<char>::length(p->text);
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& work = work_folder();
    fs::path archive = work / "input.zip";
    fs::path out = work / "out";
    {
        FILE* f = std::fopen(archive.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directory(out);

    std::string archive_name = archive.string(), base = out.string();
    const char* patterns[] = {"*.*"};
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = archive_name.c_str();
    request.base_dir = base.c_str();
    request.patterns = patterns;
    request.pattern_count = 1;
    request.options = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
    request.password_tries = 2;
    request.progress = stop_when_large;
    request.password = give_password;
    request.problem = ignore_problem;
    DZ_UnzResult result{};
    result.size = sizeof result;
    int32_t rc = vorn::zip::extract(&request, &result);
    if (rc == DZ_ERR_INTERNAL || result.extracted + result.failed + result.skipped > result.selected)
        std::abort();

    fs::remove_all(out, ignored);
    return 0;
}
