/*
 * Replaces openat with a version that passes calls to the kernel, except that while an
 * UnnamedFilesRefused object lives, requests for unnamed files fail with EOPNOTSUPP.
 */
#include "unnamed_files_refused.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::atomic<bool> refused{false};
}

extern "C" int openat(int dir_fd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; otherwise opening a
    // plain folder would be refused too.
    if ((flags & O_TMPFILE) == O_TMPFILE && refused.load()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return int(::syscall(SYS_openat, dir_fd, path, flags, mode));
}

namespace vorn::zip::test {

UnnamedFilesRefused::UnnamedFilesRefused() {
    refused = true;
}

UnnamedFilesRefused::~UnnamedFilesRefused() {
    refused = false;
}

} // namespace vorn::zip::test
