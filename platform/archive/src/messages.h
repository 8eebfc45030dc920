#pragma once
// Every text the archive component shows, and the one place where the zip engine's results become
// messages.
#include <QString>
#include <cstdint>
#include <vector>

namespace vorn::archive {

// Reading an archive's directory.
QString notZipText(const QString& archive);
QString directoryDamagedText(const QString& archive, const QString& reason);
QString directoryCutShortText(const QString& archive, long long entry, const QString& reason);
QString cannotOpenText(const QString& archive, const QString& reason);

// The base folder of an extraction.
QString driveLetterText(const QString& folder);
QString folderMissingText(const QString& folder);
QString folderNotMadeText(const QString& folder, const QString& reason);
QString notAFolderText(const QString& path);
QString folderTakesNoFileText(const QString& folder, const QString& reason);

// The engine library.
QString engineNotLoadedText(const char* library, const QString& why);
QString engineEntryPointText(const char* library, const char* entryPoint);
QString engineVersionText(const char* library, int version, int oldest, int newest);

// The extraction.
QString noArchiveText();
QString passwordPromptText(const QString& entry);

struct FailedEntry {
    QString name;
    int code = 0;
    QString detail;
};

// Entries named in the failed-entries message; the count covers the rest.
inline constexpr std::size_t failedEntriesShown = 10;

// A failure of the whole extraction of `archive`, with the engine's line of detail.
QString extractionFailedText(const QString& archive, int32_t result, const char* detail);

// The failed entries after an extraction that ran to its end: how many of how many failed, that the
// others were written, then one entry a line with its reason.
QString failedEntriesText(const QString& archive, uint64_t failed, uint64_t selected,
                          const std::vector<FailedEntry>& entries);

} // namespace vorn::archive
