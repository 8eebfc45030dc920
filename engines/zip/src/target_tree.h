#pragma once
// The folders below the base folder, walked one part at a time with openat. A link standing on an
// entry's path is followed only when it belongs to root or to the user running the program (an
// installation's data folder on another disk); any other link is refused, so that no link someone
// else made can lead a write out of the base folder.
#include "unique_fd.h"

#include <string>
#include <vector>

namespace vorn::zip {

class TargetTree {
public:
    // base_fd is the opened base folder; the tree takes it over.
    explicit TargetTree(UniqueFd base_fd);

    // Returns the descriptor of base/folders..., creating missing folders, or -1 with error_text set
    // when a part is a link of another user, a file, or cannot be made. The descriptor stays owned by the
    // tree and is valid until the next call.
    int open_folder(const std::vector<std::string>& folders, std::string& error_text);
    int base_fd() const { return base_.get(); }

private:
    UniqueFd base_;
    // The folders opened for the previous entry, outermost first; entries of one folder tend to
    // follow each other, so the shared part is reused rather than walked again.
    std::vector<std::string> names_;
    std::vector<UniqueFd> fds_;
};

} // namespace vorn::zip
