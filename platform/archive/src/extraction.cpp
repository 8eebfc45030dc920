// The extract operation: the base folder, the engine library, one extraction, and its outcome.
#include "base_folder.h"
#include "busy_state.h"
#include "engine_library.h"
#include "message_pump.h"
#include "messages.h"
#include "vorn/archive/zipmaster.h"

#include <QFile>
#include <cstring>
#include <exception>

namespace vorn::archive {

namespace {

// What the engine's callbacks share during one extraction. No exception may cross the engine, so one
// raised in a callback is kept here, the engine is stopped, and it is thrown again afterwards.
struct Run {
    const TZipMaster* zip = nullptr;
    QString storedPassword;
    std::vector<FailedEntry> failed;
    std::exception_ptr error;
};

int progressReport(void* context, const DZ_Progress*) {
    auto* run = static_cast<Run*>(context);
    if (run->error) return 1;
    try {
        pumpMessages();
    } catch (...) {
        run->error = std::current_exception();
        return 1;
    }
    return 0;
}

int passwordRequest(void* context, const char* entry, uint32_t attempt, char* buffer, size_t size) {
    auto* run = static_cast<Run*>(context);
    if (run->error || size == 0) return DZ_PASSWORD_CANCEL_ALL;
    try {
        QString password;
        // A stored password is the first answer; the box asks for the further tries.
        if (attempt == 1 && !run->storedPassword.isEmpty())
            password = run->storedPassword;
        else if (!run->zip->askPassword(QString::fromUtf8(entry), password))
            // One cancel stands for the whole extraction: the further encrypted entries fail
            // without a box each.
            return DZ_PASSWORD_CANCEL_ALL;
        const QByteArray bytes = password.toUtf8();
        const std::size_t n = std::min<std::size_t>(std::size_t(bytes.size()), size - 1);
        std::memcpy(buffer, bytes.constData(), n);
        buffer[n] = '\0';
        return DZ_PASSWORD_GIVEN;
    } catch (...) {
        run->error = std::current_exception();
        return DZ_PASSWORD_CANCEL_ALL;
    }
}

void problemReport(void* context, const DZ_Problem* problem) {
    auto* run = static_cast<Run*>(context);
    if (run->error || run->failed.size() >= failedEntriesShown) return;
    try {
        run->failed.push_back({QString::fromUtf8(problem->name), problem->code,
                               QString::fromUtf8(problem->text ? problem->text : "")});
    } catch (...) {
        run->error = std::current_exception();
    }
}

// Puts the operation's list of file specifications back into FSpecArgs when the operation ends.
class SpecsBack {
public:
    SpecsBack(QStringList& target, QStringList& specs) : target_(target), specs_(specs) {}
    ~SpecsBack() { target_ = specs_; }
    SpecsBack(const SpecsBack&) = delete;
    SpecsBack& operator=(const SpecsBack&) = delete;

private:
    QStringList& target_;
    QStringList& specs_;
};

} // namespace

int TZipMaster::extract() {
    if (busy_) return zmBusy;
    BusyState busy(*this);
    // The operation works on a copy: what changes from here on does not reach it.
    const QString archive = zipFileName_;
    QStringList specs = fSpecArgs;
    SpecsBack specsBack(fSpecArgs, specs);
    const QString baseDir = extrBaseDir;
    const ExtrOpts options = extrOptions;
    const int tries = passwordReqCount_;

    if (archive.isEmpty()) {
        showError(noArchiveText());
        return zmNoArchive;
    }
    QByteArray base;
    if (!baseDir.isEmpty()) {
        QString absolute, error;
        if (!prepareBaseFolder(baseDir, options.testFlag(ExtrForceDirs), absolute, error)) {
            showError(error);
            return zmBaseFolder;
        }
        base = QFile::encodeName(absolute);
    }

    QString error;
    std::optional<EngineLibrary> engine = loadEngine(dllDirectory, error);
    if (!engine) {
        showError(error);
        return zmEngine;
    }
    // From here the list is spent, however the extraction ends.
    const QStringList given = std::exchange(specs, QStringList());

    // The list goes to the engine as it stands: the engine alone gives "*.*" its meaning.
    std::vector<QByteArray> specBytes;
    std::vector<const char*> specPointers;
    for (const QString& s : given)
        specBytes.push_back(s.toUtf8());
    for (const QByteArray& s : specBytes)
        specPointers.push_back(s.constData());
    const QByteArray archiveBytes = QFile::encodeName(archive);

    Run run;
    run.zip = this;
    run.storedPassword = password;
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = archiveBytes.constData();
    request.base_dir = base.isEmpty() ? nullptr : base.constData();
    request.patterns = specPointers.empty() ? nullptr : specPointers.data();
    request.pattern_count = specPointers.size();
    if (options.testFlag(ExtrDirNames)) request.options |= DZ_UNZ_DIR_NAMES;
    if (options.testFlag(ExtrOverWrite)) request.options |= DZ_UNZ_OVERWRITE;
    if (options.testFlag(ExtrFreshen)) request.options |= DZ_UNZ_FRESHEN;
    if (options.testFlag(ExtrUpdate)) request.options |= DZ_UNZ_UPDATE;
    if (options.testFlag(ExtrTest)) request.options |= DZ_UNZ_TEST;
    request.password_tries = uint32_t(tries + (password.isEmpty() ? 0 : 1));
    request.context = &run;
    request.progress = progressReport;
    request.password = passwordRequest;
    request.problem = problemReport;
    DZ_UnzResult result{};
    result.size = sizeof result;

    const int32_t code = engine->unzExec(&request, &result);
    engine.reset();
    if (run.error) std::rethrow_exception(run.error);

    // Of the component's boxes this one alone waits for the user also once the end was asked for:
    // it says that the update was not applied whole.
    if (code == DZ_ENTRIES_FAILED)
        showError(failedEntriesText(archive, result.failed, result.selected, run.failed),
                  forms::Ending::Waits);
    else if (code != DZ_OK)
        showError(extractionFailedText(archive, code, result.detail));
    return code;
}

} // namespace vorn::archive
