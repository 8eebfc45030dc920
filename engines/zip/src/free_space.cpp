#include "free_space.h"

#include "delzip.h"
#include "unique_fd.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vorn::zip {

namespace {

constexpr uint64_t kMB = 1024 * 1024;
// Sizes beyond any disk are counted as this, so that sums of a few thousand cannot overflow.
constexpr uint64_t kMaxSize = uint64_t(1) << 50;

uint64_t add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Sizes in whole blocks, as the file system allocates them.
uint64_t in_blocks(uint64_t size, uint64_t block) {
    if (block == 0) return size;
    uint64_t blocks = size / block + (size % block != 0);
    return blocks > UINT64_MAX / block ? UINT64_MAX : blocks * block;
}

// The disk a folder is on; a type of this file's own, so that the map of them stays hidden in the
// library.
struct DiskOf {
    dev_t dev;
    bool exists; // the folder itself, not only the one it would be made in
};

struct Disk {
    uint64_t free = 0, block = 0;
    uint64_t new_total = 0, replaced = 0;
    uint64_t in_flight = 0, largest = 0; // written and not yet renamed: now, and at most
    bool unknown = false;
};

std::string join(const std::vector<std::string>& parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (!path.empty()) path += '/';
        path += parts[i];
    }
    return path.empty() ? "." : path;
}

} // namespace

int32_t check_free_space(int base_fd, const std::function<void(const PlannedFileVisitor&)>& for_each_file,
                         bool overwrite, size_t in_flight, std::string& detail) {
    in_flight = std::max<size_t>(in_flight, 1);
    std::map<dev_t, Disk> disks;
    std::map<std::string, DiskOf> folder_disks; // folders already looked up, by path below the base

    // The disk of the deepest existing folder of the path; false when none can be found.
    // The disk of the deepest existing folder of the path, and whether that is the folder itself;
    // false when no folder can be found. Folders found missing are remembered with their parent's disk.
    auto disk_of = [&](const std::vector<std::string>& folders, dev_t& dev, bool& exists) {
        std::vector<std::string> missing;
        for (size_t depth = folders.size() + 1; depth-- > 0;) {
            std::string path = join(folders, depth);
            if (auto known = folder_disks.find(path); known != folder_disks.end()) {
                dev = known->second.dev;
                exists = known->second.exists && missing.empty();
            } else {
                UniqueFd fd(::openat(base_fd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                struct stat st {};
                if (!fd || ::fstat(fd.get(), &st) != 0) {
                    missing.push_back(std::move(path));
                    continue;
                }
                if (!disks.count(st.st_dev)) {
                    struct statvfs vfs {};
                    if (::fstatvfs(fd.get(), &vfs) != 0) return false;
                    Disk& disk = disks[st.st_dev];
                    // Some file systems (FUSE ones, say) tell no size at all; nothing can be judged there.
                    disk.unknown = vfs.f_blocks == 0;
                    disk.block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
                    disk.free = uint64_t(vfs.f_bavail) > UINT64_MAX / std::max<uint64_t>(disk.block, 1)
                                    ? UINT64_MAX
                                    : uint64_t(vfs.f_bavail) * disk.block;
                }
                folder_disks.emplace(path, DiskOf{st.st_dev, true});
                dev = st.st_dev;
                exists = missing.empty();
            }
            for (std::string& m : missing)
                folder_disks.emplace(std::move(m), DiskOf{dev, false});
            return true;
        }
        return false;
    };

    struct Counted {
        Disk* disk;
        uint64_t size;
    };
    std::vector<Counted> counted; // the files that will be written, in the order they are
    for_each_file([&](const PlannedFile& f) {
        dev_t dev;
        bool folder_exists = false;
        if (!disk_of(f.folders, dev, folder_exists)) return; // the write will fail and say why
        struct stat old {};
        bool exists =
            folder_exists && ::fstatat(base_fd, (join(f.folders, f.folders.size()) + "/" + f.leaf).c_str(),
                                       &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && !overwrite) return; // skipped
        Disk& disk = disks[dev];
        uint64_t size = in_blocks(std::min(f.size, kMaxSize), disk.block);
        disk.new_total = add(disk.new_total, size);
        counted.push_back({&disk, size});
        if (exists && S_ISREG(old.st_mode) && old.st_dev == dev)
            disk.replaced = add(disk.replaced, in_blocks(uint64_t(old.st_size), disk.block));
    });

    // The files that stand beside the old ones at once: the largest run of in_flight files in a row.
    for (size_t i = 0; i < counted.size(); ++i) {
        counted[i].disk->in_flight += counted[i].size;
        if (i >= in_flight) counted[i - in_flight].disk->in_flight -= counted[i - in_flight].size;
        counted[i].disk->largest = std::max(counted[i].disk->largest, counted[i].disk->in_flight);
    }

    for (const auto& [dev, disk] : disks) {
        if (disk.unknown) continue;
        uint64_t grows = disk.new_total > disk.replaced ? disk.new_total - disk.replaced : 0;
        uint64_t needed = add(grows, disk.largest);
        if (needed <= disk.free) continue;
        char text[160];
        std::snprintf(text, sizeof text, "%llu MB needed, %llu MB free",
                      static_cast<unsigned long long>(needed / kMB + (needed % kMB != 0)),
                      static_cast<unsigned long long>(disk.free / kMB));
        detail = text;
        return DZ_ERR_NO_SPACE;
    }
    return 0;
}

} // namespace vorn::zip
