// Nothing is written outside the base folder, no link is created or written through, and damaged
// data never replaces a good file.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with an empty base/out in it. The base folder lies two
// levels down, so a name that climbs out with ".." lands in base or beside it, still inside the
// temporary folder where a test can see it.
class SafetyTest : public testing::Test {
protected:
    // The members are constructed before this body runs, so out() can already use tmp although it
    // is declared last.
    SafetyTest() { fs::create_directories(out()); }
    fs::path archive() const { return tmp / "a.zip"; }
    fs::path out() const { return tmp / "base/out"; }
    UnzRun run() {
        UnzRun r;
        r.archive = archive();
        r.base_dir = out().string();
        // The comma makes go() finish before r is copied out as the return value.
        return r.go(), r;
    }
    TempFolder tmp;
};

// Six unsafe names stand between two good entries, so the run has to carry on after each failure.
// A name such as "ok/../../escaped5.txt" starts inside the base folder and leaves it only at the
// second "..", so looking at its beginning is not enough.
TEST_F(SafetyTest, UnsafeNamesFailAloneWhileTheOthersExtract) {
    // zipfile keeps these names as given; each would land outside base/out.
    const std::vector<std::string> unsafe{"../escaped.txt",   "/tmp/zip_test_absolute.txt",
                                          "..\\escaped2.txt", "C:\\escaped3.txt",
                                          "c:escaped4.txt",   "ok/../../escaped5.txt"};
    std::vector<Entry> entries{file("good.txt", "good")};
    for (const auto& name : unsafe)
        entries.push_back(file(name, "bad"));
    // A backslash alone does not make a name unsafe: it counts as a separator, and the file is
    // expected at sub/back.txt.
    entries.push_back(file("sub\\back.txt", "back"));
    make_archive(archive(), entries);

    UnzRun r = run();
    EXPECT_EQ(r.rc, DZ_ENTRIES_FAILED);
    // The two are good.txt and sub\back.txt.
    EXPECT_EQ(r.result.extracted, 2u);
    EXPECT_EQ(r.result.failed, unsafe.size());
    for (const auto& name : unsafe)
        EXPECT_EQ(r.problem_code(name), DZ_ENTRY_UNSAFE_NAME) << name;
    EXPECT_EQ(read_file(out() / "good.txt"), "good");
    EXPECT_EQ(read_file(out() / "sub/back.txt"), "back");
    EXPECT_FALSE(fs::exists("/tmp/zip_test_absolute.txt"));
    // Only base/out and what the good entries made: nothing beside it, nothing with a backslash.
    std::vector<std::string> found;
    // The walk starts at base, one level above the extraction folder, so a file that escaped by
    // one ".." would show up in the list.
    for (const auto& e : fs::recursive_directory_iterator(tmp / "base"))
        found.push_back(e.path().lexically_relative(tmp.path()).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"base/out", "base/out/good.txt", "base/out/sub",
                                               "base/out/sub/back.txt"}));
}

// The link has to give way to a new plain file. Opening file.txt for writing would follow the link
// and overwrite outside.txt instead.
TEST_F(SafetyTest, ALinkInAFilesPlaceIsReplacedNotWrittenThrough) {
    write_file(tmp / "outside.txt", "precious");
    fs::create_symlink(tmp / "outside.txt", out() / "file.txt");
    make_archive(archive(), {file("file.txt", "new")});
    EXPECT_EQ(run().rc, DZ_OK);
    EXPECT_FALSE(fs::is_symlink(out() / "file.txt"));
    EXPECT_EQ(read_file(out() / "file.txt"), "new");
    EXPECT_EQ(read_file(tmp / "outside.txt"), "precious");
}

TEST_F(SafetyTest, ALinkEntryBecomesAPlainFileHoldingItsText) {
    make_archive(archive(), {symlink("link", "/etc/passwd"), symlink("dirlink", "..")});
    EXPECT_EQ(run().rc, DZ_OK);
    EXPECT_FALSE(fs::is_symlink(out() / "link"));
    EXPECT_EQ(read_file(out() / "link"), "/etc/passwd");
    EXPECT_EQ(read_file(out() / "dirlink"), "..");
}

TEST_F(SafetyTest, AWrongCrcLeavesTheOldFile) {
    std::string data = "The quick brown fox jumps over the lazy dog. " + text_data(2000);
    Entry e = file("data.txt", data);
    // Stored data stands in the archive byte for byte; compressed, the text could not be found and
    // patched there.
    e.stored = true;
    make_archive(archive(), {e, file("other.txt", "other")});
    std::string damaged = data;
    // One flipped bit leaves the length as it was, so only the CRC can reveal the damage.
    damaged[1000] ^= 0x20;
    ASSERT_EQ(patch_bytes(archive(), data, damaged), 1);
    write_file(out() / "data.txt", "old");

    UnzRun r = run();
    EXPECT_EQ(r.rc, DZ_ENTRIES_FAILED);
    EXPECT_EQ(r.problem_code("data.txt"), DZ_ENTRY_CHECK_FAILED);
    EXPECT_EQ(read_file(out() / "data.txt"), "old");
    EXPECT_EQ(read_file(out() / "other.txt"), "other");
    EXPECT_EQ(count_temporary_files(out()), 0);
}

// The two clashes are reported differently: a folder in the file's own place is a write failure,
// while a file standing where a parent folder is needed is a bad path. What was there before stays
// in both cases.
TEST_F(SafetyTest, AFolderWhereAFileGoesAndAFileWhereAFolderGoes) {
    fs::create_directories(out() / "isdir");
    write_file(out() / "isfile", "file");
    make_archive(archive(), {file("isdir", "data"), file("isfile/inner.txt", "inner")});
    UnzRun r = run();
    EXPECT_EQ(r.problem_code("isdir"), DZ_ENTRY_WRITE);
    EXPECT_EQ(r.problem_code("isfile/inner.txt"), DZ_ENTRY_BAD_PATH);
    EXPECT_TRUE(fs::is_directory(out() / "isdir"));
    EXPECT_EQ(read_file(out() / "isfile"), "file");
    EXPECT_EQ(count_temporary_files(out()), 0);
}

// A link standing on an entry's path: followed when root or the user running the extraction made it,
// refused otherwise.
enum class LinkOwner { self, other_user, root_for_other_user };
// With nothing, the link dangles: its target is never created.
enum class LinkTarget { folder, file, nothing };

struct LinkCase {
    const char* label;
    LinkOwner owner;
    LinkTarget target;
    // When false, both entries below data/ must fail and the link's target must stay as it was.
    bool followed;
};

class LinkedFolderTest : public SafetyTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedFolderTest, FollowedOnlyWhenRootOrTheUserMadeIt) {
    const LinkCase& c = GetParam();
    // Giving a link to another user and switching users both need root, so without it only the
    // self cases run.
    if (c.owner != LinkOwner::self && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's link";
    constexpr uid_t nobody = 65534;
    fs::path elsewhere = tmp / "elsewhere";
    if (c.target == LinkTarget::folder) {
        fs::create_directories(elsewhere);
    } else if (c.target == LinkTarget::file) {
        write_file(elsewhere, "a file");
    }
    // The link belongs to the user running the test, which is root in the cases that are skipped
    // otherwise.
    fs::create_symlink(elsewhere, out() / "data");
    if (c.owner == LinkOwner::other_user) {
        // lchown changes the owner of the link itself; chown would follow it and change the
        // target.
        ASSERT_EQ(::lchown((out() / "data").c_str(), nobody, nobody), 0);
    }
    // fine.txt does not pass through the link, so it must come out whether the link is followed or
    // refused.
    make_archive(archive(),
                 {file("data/x.txt", "x"), file("data/deeper/y.txt", "y"), file("fine.txt", "fine")});

    UnzRun r;
    r.archive = archive();
    r.base_dir = out().string();
    if (c.owner == LinkOwner::root_for_other_user) {
        // The link stays root's; the extraction runs as another user who owns the target.
        ASSERT_EQ(run_shell("chmod 755 '" + tmp.path().string() + "' && chown -R " + std::to_string(nobody) +
                            " '" + (tmp / "base").string() + "' '" + archive().string() + "'" +
                            (c.target == LinkTarget::folder ? " '" + elsewhere.string() + "'" : "")),
                  0);
        // Loaded before the fork, so the child need not load it after giving up root's rights.
        EngineLibrary::shared();
        // Dropping root cannot be undone, so it happens in a child; the parent keeps its rights
        // for the checks below.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process may no longer change it. Exit
            // status 2 tells a failed switch from an unexpected result, which gives 1.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
            r.go();
            ::_exit(r.rc == (c.followed ? DZ_OK : DZ_ENTRIES_FAILED) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // The child's r is a separate copy, so its exit status is all that the parent learns of
        // the run; the reasons for single entries are checked only in the other branch.
        ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
        r.go();
        EXPECT_EQ(r.rc, c.followed ? DZ_OK : DZ_ENTRIES_FAILED);
        if (!c.followed) {
            EXPECT_EQ(r.problem_code("data/x.txt"), DZ_ENTRY_BAD_PATH);
            EXPECT_EQ(r.problem_code("data/deeper/y.txt"), DZ_ENTRY_BAD_PATH);
        }
    }
    EXPECT_EQ(read_file(out() / "fine.txt"), "fine");
    // Followed or refused, the link itself must survive and not be replaced by a real folder.
    EXPECT_TRUE(fs::is_symlink(out() / "data"));
    if (c.followed) {
        EXPECT_EQ(read_file(elsewhere / "x.txt"), "x");
        EXPECT_EQ(read_file(elsewhere / "deeper/y.txt"), "y");
    } else if (c.target == LinkTarget::folder) {
        EXPECT_TRUE(fs::is_empty(elsewhere));
    } else if (c.target == LinkTarget::file) {
        EXPECT_EQ(read_file(elsewhere), "a file");
    } else {
        // A refused dangling link must not cause its target to be created.
        EXPECT_FALSE(fs::exists(elsewhere));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedFolderTest,
    testing::Values(LinkCase{"own_link_to_a_folder", LinkOwner::self, LinkTarget::folder, true},
                    LinkCase{"other_users_link", LinkOwner::other_user, LinkTarget::folder, false},
                    LinkCase{"roots_link_for_another_user", LinkOwner::root_for_other_user,
                             LinkTarget::folder, true},
                    LinkCase{"own_link_to_a_file", LinkOwner::self, LinkTarget::file, false},
                    LinkCase{"own_dangling_link", LinkOwner::self, LinkTarget::nothing, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
