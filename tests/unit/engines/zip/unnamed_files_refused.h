#pragma once
// Makes this process's file systems refuse unnamed files (open with O_TMPFILE fails with EOPNOTSUPP,
// as on file systems without them), for the engine library as well: the test executable defines
// openat and exports it, so the library's calls bind to that definition.

namespace vorn::zip::test {

// Refuses unnamed files from construction to destruction; inherited by a child process forked meanwhile.
class UnnamedFilesRefused {
public:
    UnnamedFilesRefused();
    ~UnnamedFilesRefused();
    UnnamedFilesRefused(const UnnamedFilesRefused&) = delete;
    UnnamedFilesRefused& operator=(const UnnamedFilesRefused&) = delete;
};

} // namespace vorn::zip::test
