#include "base_folder.h"

#include "messages.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::archive {

namespace {

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// "c:", "C:\vorn", "c:/vorn": a drive of the other platform, which here would be taken for a relative
// folder with a colon in its name.
bool beginsWithDrive(const QString& folder) {
    return folder.size() >= 2 && isAsciiLetter(folder[0]) && folder[1] == QLatin1Char(':');
}

// Makes every missing folder of the absolute `path`, parents first (links followed, as for any
// folder the user names). On failure `reason` says why, in the system's words where it has them.
bool makeFolders(const QByteArray& path, QString& reason) {
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        const QByteArray part = path.left(end);
        struct stat st {};
        if (::stat(part.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            reason = notAFolderText(QFile::decodeName(part));
            return false;
        }
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            reason = systemText(errno);
            return false;
        }
    }
    return true;
}

} // namespace

bool prepareBaseFolder(const QString& folder, bool create, QString& absolute, QString& error) {
    if (beginsWithDrive(folder)) {
        error = driveLetterText(folder);
        return false;
    }
    absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    const QByteArray path = QFile::encodeName(absolute);
    if (create) {
        QString reason;
        if (!makeFolders(path, reason)) {
            error = folderNotMadeText(absolute, reason);
            return false;
        }
    }
    // The one check: a folder, and one that takes a new file (not so on a read-only medium or a
    // pseudo file system).
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folderMissingText(absolute);
        return false;
    }
    QByteArray probe = path + "/.vorn-probe-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        error = folderTakesNoFileText(absolute, systemText(errno));
        return false;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

} // namespace vorn::archive
