#include "target_tree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace vorn::zip {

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
        int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
