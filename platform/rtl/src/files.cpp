/*
 * Answers whether a name leads to something other than a folder, following symbolic links.
 */
#include "vorn/rtl/files.h"

#include <QFile>
#include <sys/stat.h>

namespace vorn::rtl {

bool fileExists(const QString& name) {
    if (name.isEmpty()) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace vorn::rtl
