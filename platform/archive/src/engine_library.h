#pragma once
// The zip engine library, loaded for one extraction and freed when the object goes.
#include "delzip.h"

#include <QString>
#include <memory>
#include <optional>

namespace vorn::archive {

struct LibraryCloser {
    void operator()(void* handle) const;
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

struct EngineLibrary {
    LibraryHandle handle;
    DZ_UnzExecFn unzExec = nullptr;
    DZ_ZipExecFn zipExec = nullptr;
    DZ_VersionFn version = nullptr;
    DZ_PrivVersionFn privVersion = nullptr;
    DZ_AbortFn abort = nullptr;
    DZ_PathFn path = nullptr;
};

// The library's file name; the component loads it by this plain name unless given a folder.
inline constexpr const char* engineFileName = "DelZip179.dll";
inline constexpr int oldestEngine = 179, newestEngine = 300;

// Loads the engine from `folder` (empty: by the system's library search), binds every entry point
// and checks the version. On failure `error` tells why and nothing stays loaded.
std::optional<EngineLibrary> loadEngine(const QString& folder, QString& error);

} // namespace vorn::archive
