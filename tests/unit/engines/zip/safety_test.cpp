// Nothing is written outside the base folder, no link is created or written through, and damaged
// data never replaces a good file.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

class SafetyTest : public testing::Test {
protected:
    SafetyTest() { fs::create_directories(out()); }
    fs::path archive() const { return tmp / "a.zip"; }
    fs::path out() const { return tmp / "base/out"; }
    UnzRun run() {
        UnzRun r;
        r.archive = archive();
        r.base_dir = out().string();
        return r.go(), r;
    }
    TempFolder tmp;
};

TEST_F(SafetyTest, UnsafeNamesFailAloneWhileTheOthersExtract) {
    // zipfile keeps these names as given; each would land outside base/out.
    const std::vector<std::string> unsafe{"../escaped.txt",   "/tmp/zip_test_absolute.txt",
                                          "..\\escaped2.txt", "C:\\escaped3.txt",
                                          "c:escaped4.txt",   "ok/../../escaped5.txt"};
    std::vector<Entry> entries{file("good.txt", "good")};
    for (const auto& name : unsafe)
        entries.push_back(file(name, "bad"));
    entries.push_back(file("sub\\back.txt", "back"));
    make_archive(archive(), entries);

    UnzRun r = run();
    EXPECT_EQ(r.rc, DZ_ENTRIES_FAILED);
    EXPECT_EQ(r.result.extracted, 2u);
    EXPECT_EQ(r.result.failed, unsafe.size());
    for (const auto& name : unsafe)
        EXPECT_EQ(r.problem_code(name), DZ_ENTRY_UNSAFE_NAME) << name;
    EXPECT_EQ(read_file(out() / "good.txt"), "good");
    EXPECT_EQ(read_file(out() / "sub/back.txt"), "back");
    EXPECT_FALSE(fs::exists("/tmp/zip_test_absolute.txt"));
    // Only base/out and what the good entries made: nothing beside it, nothing with a backslash.
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(tmp / "base"))
        found.push_back(e.path().lexically_relative(tmp.path()).string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"base/out", "base/out/good.txt", "base/out/sub",
                                               "base/out/sub/back.txt"}));
}

TEST_F(SafetyTest, ALinkInAFilesPlaceIsReplacedNotWrittenThrough) {
    write_file(tmp / "outside.txt", "precious");
    fs::create_symlink(tmp / "outside.txt", out() / "file.txt");
    make_archive(archive(), {file("file.txt", "new")});
    EXPECT_EQ(run().rc, DZ_OK);
    EXPECT_FALSE(fs::is_symlink(out() / "file.txt"));
    EXPECT_EQ(read_file(out() / "file.txt"), "new");
    EXPECT_EQ(read_file(tmp / "outside.txt"), "precious");
}

TEST_F(SafetyTest, ALinkedFolderOnThePathIsNotFollowed) {
    fs::create_directories(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", out() / "sub");
    make_archive(archive(),
                 {file("sub/x.txt", "x"), file("sub/deeper/y.txt", "y"), file("fine.txt", "fine")});
    UnzRun r = run();
    EXPECT_EQ(r.rc, DZ_ENTRIES_FAILED);
    EXPECT_EQ(r.problem_code("sub/x.txt"), DZ_ENTRY_BAD_PATH);
    EXPECT_EQ(r.problem_code("sub/deeper/y.txt"), DZ_ENTRY_BAD_PATH);
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    EXPECT_EQ(read_file(out() / "fine.txt"), "fine");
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
    e.stored = true;
    make_archive(archive(), {e, file("other.txt", "other")});
    std::string damaged = data;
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

} // namespace
} // namespace vorn::zip::test
