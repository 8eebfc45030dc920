// An extraction that cannot fit on the target's disk is refused before anything is written. The
// target is a small tmpfs, which the test mounts where it may (as root); elsewhere it skips.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <sys/mount.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kKB = 1024, kMB = 1024 * 1024;

struct SpaceCase {
    const char* label;
    std::map<std::string, size_t> existing;              // files in the target before, of zero bytes
    std::vector<std::pair<std::string, size_t>> entries; // the archive's entries, of zero bytes
    std::vector<std::string> patterns;
    uint32_t options;
    int32_t rc;
    const char* workers = nullptr; // VORN_ZIP_WORKERS for the run; the default when null
};

class TmpfsTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(disk_);
        if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "cannot mount a 4 MB tmpfs here: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
    }
    TempFolder tmp;
    fs::path disk_ = tmp / "disk";
    bool mounted_ = false;
};

class FreeSpaceTest : public TmpfsTest, public testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpaceTest, RefusedWhenTheFilesCannotFit) {
    const SpaceCase& c = GetParam();
    fs::path out = disk_ / "out";
    fs::create_directories(out);
    for (const auto& [name, size] : c.existing)
        write_file(out / name, std::string(size, 'o'));
    make_zeros_archive(tmp / "a.zip", c.entries);

    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = out.string();
    if (!c.patterns.empty()) run.patterns = c.patterns;
    run.options = c.options;
    std::optional<std::string> workers_before;
    if (const char* w = std::getenv("VORN_ZIP_WORKERS")) workers_before = w;
    if (c.workers) ::setenv("VORN_ZIP_WORKERS", c.workers, 1);
    run.go();
    if (c.workers) {
        if (workers_before)
            ::setenv("VORN_ZIP_WORKERS", workers_before->c_str(), 1);
        else
            ::unsetenv("VORN_ZIP_WORKERS");
    }
    ASSERT_EQ(run.rc, c.rc) << DZ_ResultText(run.rc) << ": " << run.result.detail;
    if (c.rc != DZ_ERR_NO_SPACE) return;

    std::cmatch figures;
    ASSERT_TRUE(std::regex_search(run.result.detail, figures, std::regex("(\\d+) MB needed, (\\d+) MB free")))
        << run.result.detail;
    EXPECT_GT(std::stoul(figures[1]), std::stoul(figures[2]));
    // No entry was started (reports of entry 0 only tell that the archive is still being read).
    for (const DZ_Progress& p : run.progress)
        EXPECT_EQ(p.entry_number, 0u);
    std::map<std::string, size_t> after;
    for (const auto& e : fs::directory_iterator(out)) {
        EXPECT_EQ(read_file(e.path()), std::string(c.existing.at(e.path().filename()), 'o'));
        after[e.path().filename()] = fs::file_size(e.path());
    }
    EXPECT_EQ(after, c.existing);
}

constexpr uint32_t kDefault = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;

INSTANTIATE_TEST_SUITE_P(
    Disks, FreeSpaceTest,
    testing::Values(
        SpaceCase{"fits", {}, {{"a.bin", 1 * kMB}, {"sub/b.bin", 500 * kKB}}, {}, kDefault, DZ_OK},
        // 3 MB, and 3 MB more for the largest file: more than the disk holds.
        SpaceCase{"too_large",
                  {{"big.bin", 10}, {"old.txt", 3}},
                  {{"big.bin", 3 * kMB}, {"x.txt", 10}},
                  {},
                  kDefault,
                  DZ_ERR_NO_SPACE},
        SpaceCase{"many_files",
                  {},
                  {{"a/1", kMB}, {"a/2", kMB}, {"b/3", kMB}, {"b/4", kMB}},
                  {},
                  kDefault,
                  DZ_ERR_NO_SPACE},
        // 2.5 MB free: the new a.bin stands beside the old one until it replaces it, then b.bin.
        SpaceCase{"replacing_frees_space",
                  {{"a.bin", 1536 * kKB}},
                  {{"a.bin", 1536 * kKB}, {"b.bin", 512 * kKB}},
                  {},
                  kDefault,
                  DZ_OK},
        // 1.5 MB free: one worker replaces a.bin, then b.bin; several write both before either is
        // renamed, which needs 2.5 MB.
        SpaceCase{"replacing_one_at_a_time",
                  {{"a.bin", 1280 * kKB}, {"b.bin", 1280 * kKB}},
                  {{"a.bin", 1280 * kKB}, {"b.bin", 1280 * kKB}},
                  {},
                  kDefault,
                  DZ_OK,
                  "1"},
        SpaceCase{"replacing_several_at_once",
                  {{"a.bin", 1280 * kKB}, {"b.bin", 1280 * kKB}},
                  {{"a.bin", 1280 * kKB}, {"b.bin", 1280 * kKB}},
                  {},
                  kDefault,
                  DZ_ERR_NO_SPACE,
                  "4"},
        SpaceCase{"unselected_left_out",
                  {},
                  {{"huge.bin", 8 * kMB}, {"small.txt", 10}},
                  {"small.txt"},
                  kDefault,
                  DZ_OK},
        SpaceCase{"skipped_left_out",
                  {{"huge.bin", 10}},
                  {{"huge.bin", 8 * kMB}, {"small.txt", 10}},
                  {},
                  DZ_UNZ_DIR_NAMES,
                  DZ_OK}),
    [](const auto& info) { return std::string(info.param.label); });

// Files count against the disk they go to: here a linked folder on the small disk, below a target on
// a large one.
TEST_F(TmpfsTest, TheDiskOfALinkedFolderCounts) {
    fs::path out = tmp / "out";
    fs::create_directories(out);
    fs::create_directory_symlink(disk_, out / "data");
    make_zeros_archive(tmp / "a.zip", {{"data/big.bin", 3 * kMB}});
    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = out.string();
    EXPECT_EQ(run.go().rc, DZ_ERR_NO_SPACE) << run.result.detail;
    EXPECT_TRUE(fs::is_empty(disk_));

    make_zeros_archive(tmp / "a.zip", {{"big.bin", 3 * kMB}});
    EXPECT_EQ(run.go().rc, DZ_OK) << run.result.detail;
}

} // namespace
} // namespace vorn::zip::test
