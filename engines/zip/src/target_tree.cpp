#include "target_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::zip {

namespace {

// Opens a folder on an entry's path. A link is followed when it belongs to root or to the user running
// the program, as the kernel's protected_symlinks rule has it: only the keeper of the installation
// can have made it, since no entry ever becomes a link. Any other link fails with ELOOP.
int open_part(int parent, const char* name) {
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // With O_DIRECTORY a link fails as ENOTDIR, as a file does.
    if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
    int error = errno;
    struct stat before {};
    if (::fstatat(parent, name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(before.st_mode) ||
        (before.st_uid != 0 && before.st_uid != ::geteuid())) {
        errno = error;
        return -1;
    }
    fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1; // a link to a file fails with ENOTDIR, a dangling one with ENOENT
    // The link followed must be the one checked, not one put in its place meanwhile.
    struct stat after {};
    if (::fstatat(parent, name, &after, AT_SYMLINK_NOFOLLOW) != 0 || after.st_ino != before.st_ino ||
        after.st_dev != before.st_dev) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

} // namespace

TargetTree::TargetTree(UniqueFd base_fd) : base_(std::move(base_fd)) {}

int TargetTree::open_folder(const std::vector<std::string>& folders, std::string& error_text) {
    size_t shared = 0;
    while (shared < folders.size() && shared < names_.size() && names_[shared] == folders[shared])
        ++shared;
    names_.resize(shared);
    fds_.resize(shared);

    for (size_t i = shared; i < folders.size(); ++i) {
        int parent = i == 0 ? base_.get() : fds_[i - 1].get();
        const char* name = folders[i].c_str();
        if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) {
            error_text = "cannot create folder \"" + folders[i] + "\": " + std::strerror(errno);
            return -1;
        }
        int fd = open_part(parent, name);
        if (fd < 0) {
            int err = errno;
            if (err == ELOOP || err == ENOTDIR)
                error_text = "\"" + folders[i] + "\" is a link or a file, not a folder";
            else
                error_text = "cannot open folder \"" + folders[i] + "\": " + std::strerror(err);
            return -1;
        }
        names_.push_back(folders[i]);
        fds_.emplace_back(fd);
    }
    return folders.empty() ? base_.get() : fds_.back().get();
}

} // namespace vorn::zip
