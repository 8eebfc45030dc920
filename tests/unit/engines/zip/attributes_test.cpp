// Modification times and permission bits restored from what the archive carries.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

TEST(AttributesTest, TimeFromTheExtendedTimestampElseFromDosLocalTime) {
    TempFolder tmp;
    // Info-ZIP zip stores the extended timestamp: an odd second, which DOS time cannot hold, survives.
    write_file(tmp / "src/ut.txt", "ut");
    const time_t odd = 1600000001;
    utimbuf times{odd, odd};
    ASSERT_EQ(::utime((tmp / "src/ut.txt").c_str(), &times), 0);
    ASSERT_EQ(run_shell("cd '" + (tmp / "src").string() + "' && zip -q ../ut.zip ut.txt"), 0);
    Entry dos = file("dos.txt", "dos"); // zipfile writes no extended timestamp
    dos.year = 2019, dos.month = 3, dos.day = 4, dos.hour = 5, dos.minute = 6, dos.second = 8;
    make_archive(tmp / "dos.zip", {dos});

    for (const char* name : {"ut", "dos"}) {
        UnzRun run;
        run.archive = tmp / (std::string(name) + ".zip");
        run.base_dir = tmp.path().string();
        ASSERT_EQ(run.go().rc, DZ_OK);
    }
    EXPECT_EQ(stat_of(tmp / "ut.txt").st_mtime, odd);
    std::tm local{};
    local.tm_year = 119, local.tm_mon = 2, local.tm_mday = 4, local.tm_hour = 5, local.tm_min = 6,
    local.tm_sec = 8;
    local.tm_isdst = -1;
    EXPECT_EQ(stat_of(tmp / "dos.txt").st_mtime, std::mktime(&local));
}

struct ModeCase {
    const char* label;
    uint32_t stored; // 0: no Unix attribute
    mode_t expected; // with umask 022
};

class ModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, KeepsPermissionBitsWithoutSetuidSetgidSticky) {
    TempFolder tmp;
    Entry e = file("f", "x");
    e.unix_mode = GetParam().stored;
    make_archive(tmp / "a.zip", {e});
    mode_t old = ::umask(022);
    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = tmp.path().string();
    run.go();
    ::umask(old);
    ASSERT_EQ(run.rc, DZ_OK);
    struct stat st = stat_of(tmp / "f");
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         testing::Values(ModeCase{"executable", 0755, 0755}, ModeCase{"private", 0600, 0600},
                                         ModeCase{"group_write", 0664, 0664},
                                         ModeCase{"setuid_setgid_sticky_dropped", 07755, 0755},
                                         ModeCase{"read_only_stays_writable_by_owner", 0444, 0644},
                                         ModeCase{"no_unix_attribute_uses_umask", 0, 0644}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
