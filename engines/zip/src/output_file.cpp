#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::zip {

namespace {
std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A short name that never collides with an entry's own: a leading dot and a fixed suffix, random in
// between. O_EXCL settles the rest.
std::string temp_name_candidate() {
    static std::atomic<uint64_t> counter{0};
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random)
        random = uint64_t(::getpid()) << 32 ^ uint64_t(::time(nullptr));
    random ^= counter.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15ULL;
    char name[40];
    std::snprintf(name, sizeof name, ".dz%016llx.tmp", static_cast<unsigned long long>(random));
    return name;
}
} // namespace

bool OutputFile::create(int folder_fd, std::string leaf, std::string& error_text) {
    discard();
    folder_fd_ = folder_fd;
    leaf_ = std::move(leaf);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temp_name_candidate();
        int fd =
            ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_.reset(fd);
            temp_name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_text = system_error("cannot create a temporary file");
    return false;
}

bool OutputFile::write(const void* data, size_t size, std::string& error_text) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_.get(), p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            error_text = system_error("write failed");
            discard();
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::commit(std::optional<mode_t> mode, std::optional<time_t> mtime, std::string& error_text) {
    if (mode && ::fchmod(fd_.get(), *mode) != 0) {
        error_text = system_error("cannot set permissions");
        discard();
        return false;
    }
    if (mtime) {
        timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
        // A time the file system cannot hold is not worth losing the file over.
        (void)::futimens(fd_.get(), times);
    }
    // close() is where some file systems report a failed write.
    if (::close(fd_.release()) != 0) {
        error_text = system_error("write failed");
        discard();
        return false;
    }
    if (::renameat(folder_fd_, temp_name_.c_str(), folder_fd_, leaf_.c_str()) != 0) {
        error_text = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST
                         ? std::string("a folder stands in the file's place")
                         : system_error("cannot replace the file");
        discard();
        return false;
    }
    temp_name_.clear();
    return true;
}

void OutputFile::discard() {
    fd_.reset();
    if (!temp_name_.empty()) {
        ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
        temp_name_.clear();
    }
}

} // namespace vorn::zip
