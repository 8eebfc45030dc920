/*
 * Builds a table's full file name from the current folder and finds the file for it, ignoring
 * letter case when the exact name is not there. Paths are kept as bytes, and text serves only for
 * the comparison.
 */
#include "tablefile.h"

#include <QFile>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::table {

namespace {
QByteArray currentFolder() {
    // Bytes as the system gives them; a name that is not valid text must still reach the engine.
    std::unique_ptr<char, decltype(&::free)> cwd(::getcwd(nullptr, 0), &::free);
    return cwd ? QByteArray(cwd.get()) : QByteArray();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool isFile(const QByteArray& name) {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}
} // namespace

QByteArray tableFullName(const QString& tableName) {
    QByteArray full = currentFolder();
    // The root folder already ends with a slash.
    if (!full.endsWith('/')) full += '/';
    QByteArray name = QFile::encodeName(tableName);
    // The dot is looked for after the last slash only: "data.v1/items" becomes
    // "data.v1/items.DBF". Without a slash, base is -1 + 1 = 0, the whole name.
    const qsizetype base = name.lastIndexOf('/') + 1;
    if (name.indexOf('.', base) < 0) name += ".DBF";
    return full + name;
}

std::optional<QByteArray> locateTableFile(const QByteArray& fullName) {
    // An exact match wins, even when other files differ from it only in case.
    if (isFile(fullName)) return fullName;
    const qsizetype slash = fullName.lastIndexOf('/');
    // Keeps the trailing slash, so that entry names can be appended directly.
    const QByteArray folder = fullName.left(slash + 1);
    const QString wanted = QFile::decodeName(fullName.mid(slash + 1));
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.isEmpty() ? "." : folder.constData()));
    if (!dir) return std::nullopt;
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray candidate = folder + entry->d_name;
        if (QFile::decodeName(entry->d_name).compare(wanted, Qt::CaseInsensitive) != 0) continue;
        // A folder of a matching name is passed over and does not count as a second match.
        if (!isFile(candidate)) continue;
        if (found) return std::nullopt; // several: none of them is the table
        found = candidate;
    }
    return found;
}

} // namespace vorn::table
