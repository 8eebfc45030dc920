/*
 * Opens the engine with dlopen, binds its six entry points by name, then lets it through only if
 * its reported version lies in the supported range. The handle sits in the result from the start,
 * so an early return closes the library again through LibraryCloser. The bound pointers hold only
 * while that handle lives.
 */
#include "engine_library.h"

#include "messages.h"

#include <QFile>
#include <dlfcn.h>

namespace vorn::archive {

void LibraryCloser::operator()(void* handle) const {
    if (handle) dlclose(handle);
}

namespace {

template <class Fn> bool bind(void* handle, const char* name, Fn& fn, QString& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!fn) error = engineEntryPointText(engineFileName, name);
    return fn != nullptr;
}

} // namespace

std::optional<EngineLibrary> loadEngine(const QString& folder, QString& error) {
    QByteArray file(engineFileName);
    if (!folder.isEmpty()) file = QFile::encodeName(folder) + '/' + file;
    EngineLibrary engine;
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of in the middle of an
    // extraction.
    engine.handle.reset(dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL));
    if (!engine.handle) {
        const char* why = dlerror();
        error = engineNotLoadedText(engineFileName, QString::fromLocal8Bit(why ? why : "not found"));
        return std::nullopt;
    }
    void* h = engine.handle.get();
    // The chain stops at the first missing name, so the error names that one.
    if (!bind(h, "DZ_UnzExec", engine.unzExec, error) || !bind(h, "DZ_ZipExec", engine.zipExec, error) ||
        !bind(h, "DZ_Version", engine.version, error) ||
        !bind(h, "DZ_PrivVersion", engine.privVersion, error) || !bind(h, "DZ_Abort", engine.abort, error) ||
        !bind(h, "DZ_Path", engine.path, error))
        return std::nullopt;
    const int version = engine.version();
    if (version < oldestEngine || version > newestEngine) {
        error = engineVersionText(engineFileName, version, oldestEngine, newestEngine);
        return std::nullopt;
    }
    return engine;
}

} // namespace vorn::archive
