#pragma once
// Whether an extraction fits on the disks it writes to, judged before anything is written.
#include <cstddef>
#include <cstdint>
#include <functional>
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
// overwriting), plus what stands beside the old files before the renames: the largest new file, or
// with in_flight files written ahead of their renames, the largest sum of that many files in a row.
// That is compared with the space free to this user (statvfs f_bavail). Returns 0, or
// DZ_ERR_NO_SPACE with detail naming both figures in MB.
// The files come one at a time, in the order they are written, so that a large directory is never
// held twice: `for_each_file` calls its argument once for each of them.
using PlannedFileVisitor = std::function<void(const PlannedFile&)>;
int32_t check_free_space(int base_fd, const std::function<void(const PlannedFileVisitor&)>& for_each_file,
                         bool overwrite, size_t in_flight, std::string& detail);

} // namespace vorn::zip
