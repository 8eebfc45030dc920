#pragma once
// Whether an extraction fits on the disks it writes to, judged before anything is written.
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::zip {

struct PlannedFile {
    std::vector<std::string> folders; // below the base folder, outermost first
    std::string leaf;
    uint64_t size = 0; // uncompressed, as the archive states it
};

// For each file system the files go to (found by the deepest folder of each path that exists, links
// followed): the sizes of the new files, less those of the regular files they replace (when
// overwriting), plus the largest new file, since old and new stand side by side until the rename,
// against the space free to this user (statvfs f_bavail). Returns 0, or DZ_ERR_NO_SPACE with detail
// naming both figures in MB.
int32_t check_free_space(int base_fd, const std::vector<PlannedFile>& files, bool overwrite,
                         std::string& detail);

} // namespace vorn::zip
