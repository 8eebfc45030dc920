#include "base_folder.h"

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

bool isFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool prepareBaseFolder(const QString& folder, bool create, QString& absolute, QString& error) {
    absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    const QByteArray path = QFile::encodeName(absolute);
    if (!isFolder(path)) {
        if (!create) {
            error = QStringLiteral("The folder %1 does not exist.").arg(absolute);
            return false;
        }
        if (!QDir().mkpath(absolute) || !isFolder(path)) {
            error = QStringLiteral("The folder %1 cannot be created.").arg(absolute);
            return false;
        }
    }
    // A folder that exists may still take no file (a read-only medium, a pseudo file system).
    QByteArray probe = path + "/.vorn-probe-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("The folder %1 accepts no new file: %2.").arg(absolute, systemText(errno));
        return false;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

} // namespace vorn::archive
