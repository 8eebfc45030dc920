/*
 * Builds the component's texts from fixed sentences and the values handed in, without keeping
 * state or showing anything. Reasons are set in before a closing full stop, so they should come
 * without one. For an extraction, engine codes become words through DZ_ResultText, and
 * failedEntriesText takes the reason on each entry's line from reasonOf.
 */
#include "messages.h"

#include "delzip.h"

#include <algorithm>

namespace vorn::archive {

QString notZipText(const QString& archive) {
    return QStringLiteral("%1 is not a valid zip archive.").arg(archive);
}

// Both values go in with one arg call, so a "%2" within a file name stays plain text.
QString directoryDamagedText(const QString& archive, const QString& reason) {
    return QStringLiteral("The central directory of %1 is damaged: %2.").arg(archive, reason);
}

// The entry number counts from 1: the reader passes its index plus one, so a failure at index 0
// reads "entry 1".
QString directoryCutShortText(const QString& archive, long long entry, const QString& reason) {
    return QStringLiteral("The central directory of %1 cannot be read to its end: entry %2: %3.")
        .arg(archive)
        .arg(entry)
        .arg(reason);
}

QString cannotOpenText(const QString& archive, const QString& reason) {
    return QStringLiteral("Cannot open %1: %2.").arg(archive, reason);
}

QString driveLetterText(const QString& folder) {
    return QStringLiteral(
               "The target folder %1 begins with a drive letter, and drive letters name no folder on "
               "this system. Type the folder of the installation instead.")
        .arg(folder);
}

QString folderMissingText(const QString& folder) {
    return QStringLiteral("The folder %1 does not exist.").arg(folder);
}

QString folderNotMadeText(const QString& folder, const QString& reason) {
    return QStringLiteral("The folder %1 cannot be created: %2.").arg(folder, reason);
}

// Has no full stop because it serves as the reason in folderNotMadeText: "The folder /a/b cannot
// be created: /a is a file, not a folder."
QString notAFolderText(const QString& path) {
    return QStringLiteral("%1 is a file, not a folder").arg(path);
}

QString folderTakesNoFileText(const QString& folder, const QString& reason) {
    return QStringLiteral("The folder %1 accepts no new file: %2.").arg(folder, reason);
}

QString engineNotLoadedText(const char* library, const QString& why) {
    return QStringLiteral("Unable to load %1: %2.").arg(QLatin1String(library), why);
}

QString engineEntryPointText(const char* library, const char* entryPoint) {
    return QStringLiteral("%1 has no entry point %2.").arg(QLatin1String(library), QLatin1String(entryPoint));
}

QString engineVersionText(const char* library, int version, int oldest, int newest) {
    return QStringLiteral("%1 is of version %2; versions %3 to %4 are supported.")
        .arg(QLatin1String(library))
        .arg(version)
        .arg(oldest)
        .arg(newest);
}

QString noArchiveText() {
    return QStringLiteral("No zip file specified.");
}

QString passwordPromptText(const QString& entry) {
    return QStringLiteral("Enter the password for %1").arg(entry);
}

QString extractionFailedText(const QString& archive, int32_t result, const char* detail) {
    QString text =
        QStringLiteral("Extracting %1 failed: %2").arg(archive, QString::fromUtf8(DZ_ResultText(result)));
    // The detail may be null or empty; the parentheses are then left out.
    if (detail && *detail) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
    return text + QLatin1Char('.');
}

namespace {

// One reason for an entry. The engine's line says more than the code's text (the system's reason
// for a write, the check that failed), except where the code says it all and the line only repeats it.
QString reasonOf(const FailedEntry& e) {
    const bool codeSaysAll =
        e.code == DZ_ENTRY_NO_PASSWORD || e.code == DZ_ENTRY_WRONG_PASSWORD || e.code == DZ_ENTRY_EXISTS;
    if (codeSaysAll || e.detail.isEmpty()) return QString::fromUtf8(DZ_ResultText(e.code));
    // The detail stands alone after the entry's name, so its first letter is raised: "disk full"
    // becomes "Disk full".
    return e.detail.left(1).toUpper() + e.detail.mid(1);
}

} // namespace

QString failedEntriesText(const QString& archive, uint64_t failed, uint64_t selected,
                          const std::vector<FailedEntry>& entries) {
    // Keeps the unsigned subtraction below from wrapping when fewer are reported selected than
    // failed: 3 failed of 0 selected reads "3 of 3 entries".
    selected = std::max(selected, failed);
    // The numbers go in first and the archive name last, so a percent sign in the name cannot
    // catch a later value.
    QString text = QStringLiteral("%1 of %2 %3 of %4 could not be extracted")
                       .arg(failed)
                       .arg(selected)
                       .arg(selected == 1 ? QStringLiteral("entry") : QStringLiteral("entries"), archive);
    // With 12 selected and 11 failed, the other entry was written; with 9 failed, the other 3
    // were; with all failed, nothing is added.
    const uint64_t others = selected - failed;
    if (others == 1)
        text += QStringLiteral("; the other entry was written");
    else if (others > 1)
        text += QStringLiteral("; the other %1 were written").arg(others);
    text += QStringLiteral(":\n");
    for (std::size_t i = 0; i < entries.size() && i < failedEntriesShown; ++i)
        text += QStringLiteral("\n%1: %2").arg(entries[i].name, reasonOf(entries[i]));
    // Counts from the total, since the extraction's problem callback stops collecting at the
    // limit: 12 failed give ten lines and "and 2 more."
    if (failed > failedEntriesShown)
        text += QStringLiteral("\nand %1 more.").arg(failed - failedEntriesShown);
    return text;
}

} // namespace vorn::archive
