#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vorn::zip {

namespace {

constexpr int kNameAttempts = 100;
// How much of a replacing file is written before its write-out is started.
constexpr off_t kWriteBehindStep = off_t(8) << 20;

std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A short name that never collides with an entry's own: a leading dot and a fixed suffix, random in
// between. O_EXCL (or linkat's refusal of an existing name) settles the rest.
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

// The mode a file created with 0666 gets under the process's umask, read from /proc, since umask()
// cannot be read without setting it, which would race with other threads.
mode_t umasked_file_mode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value) & 0777;
                break;
            }
        }
        std::fclose(status);
    }
    return mode_t(0666) & ~mask;
}

bool unnamed_files_refused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

bool is_temporary_name(const char* name) {
    if (std::strlen(name) != 23 || std::strncmp(name, ".dz", 3) != 0 || std::strcmp(name + 19, ".tmp") != 0)
        return false;
    for (int i = 3; i < 19; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
    return true;
}

// Renaming a file over another makes ext4 (and others with delayed allocation) write the new file's
// data out before the rename returns, so that a crash leaves the old file or the whole new one.
// For a large file that is seconds spent in one call after the data is complete. Started while the
// file is still being written, the same write-out overlaps with the writing, and the rename finds
// little left to do. It runs on a thread of its own, since starting write-out waits whenever the
// disk is busy, and the writer must not.
class OutputFile::WriteBehind {
public:
    explicit WriteBehind(int fd) : fd_(fd), thread_([this] { run(); }) {}
    WriteBehind(WriteBehind&&) = delete;
    // Waits for a write-out start in progress, not for the data to reach the disk.
    ~WriteBehind() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void written_up_to(off_t end) {
        {
            std::lock_guard lock(mutex_);
            written_ = end;
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || written_ > started_; });
            if (stopping_) return;
            const off_t from = started_, to = written_;
            started_ = to;
            lock.unlock();
            // Only starts the write-out; what it cannot do is left to the rename.
            (void)::sync_file_range(fd_, from, to - from, SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    off_t written_ = 0, started_ = 0;
    bool stopping_ = false;
    std::thread thread_; // last, so that it starts once the rest is in place
};

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(int folder_fd, std::string leaf, std::string& error_text) {
    discard();
    folder_fd_ = folder_fd;
    leaf_ = std::move(leaf);
    written_ = handed_ = 0;
    write_behind_wanted_.reset();

    // The unnamed file is made as any new file would be, so that the kernel applies the umask or the
    // folder's default ACL; that mode is kept for commit() and the file is private until then.
    int fd = ::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || ::fchmod(fd, 0600) != 0) {
            error_text = system_error("cannot create a temporary file");
            ::close(fd);
            return false;
        }
        natural_mode_ = st.st_mode & 07777;
    } else if (!unnamed_files_refused(errno)) {
        error_text = system_error("cannot create a temporary file");
        return false;
    } else {
        for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
            std::string name = temp_name_candidate();
            fd =
                ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                temp_name_ = std::move(name);
            else if (errno != EEXIST)
                break;
        }
        if (fd < 0) {
            error_text = system_error("cannot create a temporary file");
            return false;
        }
        natural_mode_ = umasked_file_mode();
    }
    fd_.reset(fd);
    // Held until the file is closed, so that remove_leftover_files() in another extraction leaves a
    // named file alone while it is being written.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    return true;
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
        written_ += n;
    }
    if (written_ - handed_ >= kWriteBehindStep && wants_write_behind()) {
        write_behind_->written_up_to(written_);
        handed_ = written_;
    }
    return true;
}

// Decided once per file, when it has grown large: only a file that will replace another is written
// out by its rename, so only such a file gains from starting early.
bool OutputFile::wants_write_behind() {
    if (!write_behind_wanted_) {
        struct stat old {};
        write_behind_wanted_ =
            ::fstatat(folder_fd_, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(old.st_mode);
        if (*write_behind_wanted_) {
            try {
                write_behind_ = std::make_unique<WriteBehind>(fd_.get());
            } catch (const std::system_error&) { // no thread to be had: the rename does it all
                write_behind_wanted_ = false;
            }
        }
    }
    return *write_behind_wanted_;
}

void OutputFile::stop_write_behind() {
    write_behind_.reset();
}

bool OutputFile::link_temporary_name(std::string& error_text) {
    // The direct form needs CAP_DAC_READ_SEARCH; without it, the same through /proc. Which one works
    // is found out once.
    static std::atomic<bool> direct_refused{false};
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd_.get());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temp_name_candidate();
        int rc = -1;
        if (!direct_refused.load(std::memory_order_relaxed)) {
            rc = ::linkat(fd_.get(), "", folder_fd_, name.c_str(), AT_EMPTY_PATH);
            if (rc != 0 && (errno == ENOENT || errno == EPERM))
                direct_refused.store(true, std::memory_order_relaxed);
        }
        if (rc != 0 && direct_refused.load(std::memory_order_relaxed))
            rc = ::linkat(AT_FDCWD, proc_path, folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW);
        if (rc == 0) {
            temp_name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_text = system_error("cannot name the file");
    return false;
}

bool OutputFile::commit(std::optional<mode_t> mode, std::optional<time_t> mtime, std::string& error_text) {
    if (mtime) {
        timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
        // A time the file system cannot hold is not worth losing the file over.
        (void)::futimens(fd_.get(), times);
    }
    if (temp_name_.empty() && !link_temporary_name(error_text)) {
        discard();
        return false;
    }
    // The mode comes last, so that the file is readable by others only once it is complete.
    if (::fchmod(fd_.get(), mode ? *mode : natural_mode_) != 0) {
        error_text = system_error("cannot set permissions");
        discard();
        return false;
    }
    stop_write_behind();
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
    stop_write_behind();
    fd_.reset();
    if (!temp_name_.empty()) {
        ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
        temp_name_.clear();
    }
}

int remove_leftover_files(int folder_fd) {
    int dir_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return 0;
    }
    int removed = 0;
    uid_t me = ::geteuid();
    while (dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        if (!is_temporary_name(e->d_name)) continue;
        UniqueFd fd(
            ::openat(folder_fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
        // A file another extraction is writing is locked by it; a killed one's lock died with it.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat named {};
        if (::fstatat(folder_fd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != st.st_ino ||
            named.st_dev != st.st_dev)
            continue;
        if (::unlinkat(folder_fd, e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace vorn::zip
