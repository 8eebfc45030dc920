#include "engine_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace vorn::zip::test {

unsigned engine_workers() {
    const char* env = std::getenv("VORN_ZIP_WORKERS");
    return env ? unsigned(std::strtoul(env, nullptr, 10)) : 0;
}

EngineLibrary::EngineLibrary() {
    handle_ = dlopen(DELZIP_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    unz_exec = reinterpret_cast<DZ_UnzExecFn>(symbol("DZ_UnzExec"));
    zip_exec = reinterpret_cast<DZ_ZipExecFn>(symbol("DZ_ZipExec"));
    version = reinterpret_cast<DZ_VersionFn>(symbol("DZ_Version"));
    priv_version = reinterpret_cast<DZ_PrivVersionFn>(symbol("DZ_PrivVersion"));
    abort = reinterpret_cast<DZ_AbortFn>(symbol("DZ_Abort"));
    path = reinterpret_cast<DZ_PathFn>(symbol("DZ_Path"));
}

EngineLibrary::~EngineLibrary() {
    if (handle_) dlclose(handle_);
}

EngineLibrary& EngineLibrary::shared() {
    static EngineLibrary library;
    return library;
}

void* EngineLibrary::symbol(const char* name) const {
    void* p = dlsym(handle_, name);
    if (p == nullptr) throw std::runtime_error(std::string("missing entry point ") + name);
    return p;
}

namespace {
int on_progress(void* context, const DZ_Progress* p) {
    auto* run = static_cast<UnzRun*>(context);
    run->progress.push_back(*p);
    run->progress.back().name = nullptr; // valid only during the call
    return run->stop_when ? run->stop_when(*p) : 0;
}

int on_password(void* context, const char* name, uint32_t attempt, char* buffer, size_t size) {
    auto* run = static_cast<UnzRun*>(context);
    size_t asked = run->password_prompts.size();
    run->password_prompts.push_back(std::string(name) + "#" + std::to_string(attempt));
    if (asked >= run->passwords.size()) return DZ_PASSWORD_CANCEL;
    std::snprintf(buffer, size, "%s", run->passwords[asked].c_str());
    return DZ_PASSWORD_GIVEN;
}

void on_problem(void* context, const DZ_Problem* p) {
    static_cast<UnzRun*>(context)->problems.push_back({p->name, p->code, p->text});
}
} // namespace

UnzRun& UnzRun::go() {
    std::vector<const char*> pattern_ptrs;
    for (const auto& s : patterns)
        pattern_ptrs.push_back(s.c_str());
    std::string archive_name = archive.string();
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = archive_name.c_str();
    request.base_dir = base_dir.c_str();
    request.patterns = pattern_ptrs.data();
    request.pattern_count = pattern_ptrs.size();
    request.options = options;
    request.password_tries = password_tries;
    request.context = this;
    request.progress = on_progress;
    request.password = on_password;
    request.problem = on_problem;
    result = {};
    result.size = sizeof result;
    rc = EngineLibrary::shared().unz_exec(&request, &result);
    return *this;
}

int32_t UnzRun::problem_code(const std::string& name) const {
    for (const auto& p : problems)
        if (p.name == name) return p.code;
    return 0;
}

} // namespace vorn::zip::test
