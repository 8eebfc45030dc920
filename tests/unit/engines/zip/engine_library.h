#pragma once
// DelZip179.dll loaded by path, as the archive component loads it, and one extraction run through it
// with its callbacks recorded.
#include "delzip.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorn::zip::test {

class EngineLibrary {
public:
    EngineLibrary();
    ~EngineLibrary();
    static EngineLibrary& shared();

    void* symbol(const char* name) const;
    DZ_UnzExecFn unz_exec = nullptr;
    DZ_ZipExecFn zip_exec = nullptr;
    DZ_VersionFn version = nullptr;
    DZ_PrivVersionFn priv_version = nullptr;
    DZ_AbortFn abort = nullptr;
    DZ_PathFn path = nullptr;

private:
    void* handle_ = nullptr;
};

// The engine's worker count as this test run sets it (VORN_ZIP_WORKERS); 0 when left to the engine.
unsigned engine_workers();

struct Problem {
    std::string name;
    int32_t code;
    std::string text;
};

struct UnzRun {
    // Inputs.
    std::filesystem::path archive;
    std::string base_dir;
    std::vector<std::string> patterns{"*.*"};
    uint32_t options = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
    uint32_t password_tries = 1;
    std::vector<std::string> passwords;               // answers in order; when used up the answer is cancel
    std::function<int(const DZ_Progress&)> stop_when; // may stop the run

    // Outputs.
    int32_t rc = -1;
    DZ_UnzResult result{};
    std::vector<Problem> problems;
    std::vector<std::string> password_prompts; // "name#attempt"
    std::vector<DZ_Progress> progress;

    // Runs DZ_UnzExec of the shared library and records the callbacks.
    UnzRun& go();
    int32_t problem_code(const std::string& name) const; // 0 when the entry had no problem
};

} // namespace vorn::zip::test
