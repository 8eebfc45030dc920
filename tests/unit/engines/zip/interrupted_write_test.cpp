// An extraction cut short, by a full disk or by a kill, leaves every file it had not finished as it
// was and no temporary file behind, once the next extraction has run.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"
#include "unique_fd.h"
#include "unnamed_files_refused.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

TEST(InterruptedWriteTest, FullDiskKeepsTheOldFile) {
    TempFolder tmp;
    fs::path out = tmp / "out";
    // Large enough that the disk fills while the file's write-out has begun.
    make_archive(tmp / "a.zip", {file("small.txt", "small"), zeros("big.bin", 16u << 20),
                                 file("after.txt", "after")});
    write_file(out / "big.bin", "old contents");
    EngineLibrary::shared(); // loaded before the limit, in the parent

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{12u << 20, 12u << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        UnzRun run;
        run.archive = tmp / "a.zip";
        run.base_dir = out.string();
        run.go();
        bool as_expected = run.rc == DZ_ENTRIES_FAILED && run.result.failed == 1 &&
                           run.problem_code("big.bin") == DZ_ENTRY_WRITE;
        ::_exit(as_expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(out / "big.bin"), "old contents");
    EXPECT_EQ(read_file(out / "small.txt"), "small");
    EXPECT_EQ(read_file(out / "after.txt"), "after");
    EXPECT_EQ(count_temporary_files(out), 0);
}

// Names in a folder, without the folder's own entries "." and "..".
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The engine's temporary files below folder, with their permission bits.
std::vector<mode_t> temporary_file_modes(const fs::path& folder) {
    std::vector<mode_t> modes;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (is_temporary_file_name(e.path().filename().string()) && ::lstat(e.path().c_str(), &st) == 0)
            modes.push_back(st.st_mode & 07777);
    }
    return modes;
}

// Killed in the middle of a 32 MiB entry (held at 16 MiB), on a file system with unnamed files and on
// one without.
class KillTest : public testing::TestWithParam<bool> {};

TEST_P(KillTest, InTheMiddleOfALargeEntry) {
    const bool unnamed = GetParam();
    std::optional<UnnamedFilesRefused> refused;
    if (!unnamed) refused.emplace();
    TempFolder tmp;
    fs::path archive = tmp / "a.zip", out = tmp / "out";
    make_archive(archive, {file("done.txt", "new done"), zeros("data/big.bin", 32u << 20),
                           file("data/later.txt", "new later")});
    write_file(out / "done.txt", "old done");
    write_file(out / "data/big.bin", "old big");
    write_file(out / "data/later.txt", "old later");
    write_file(out / "data/keep.txt", "keep");
    EngineLibrary::shared();

    int reached[2], hold[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(hold), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reached[0]);
        ::close(hold[1]);
        UnzRun run;
        run.archive = archive;
        run.base_dir = out.string();
        run.stop_when = [&](const DZ_Progress& p) {
            if (p.kind == DZ_PROGRESS_DATA && p.entry_number == 2 && p.entry_done >= (16u << 20)) {
                char byte = 1;
                (void)!::write(reached[1], &byte, 1);
                (void)!::read(hold[0], &byte, 1); // until killed
            }
            return 0;
        };
        run.go();
        ::_exit(1);
    }
    ::close(reached[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(reached[0], &byte, 1), 1) << "the child ended before the large entry";
    // In the middle of the entry, what is written so far carries no name, or one readable by its
    // owner only.
    EXPECT_EQ(temporary_file_modes(out), unnamed ? std::vector<mode_t>{} : std::vector<mode_t>{0600});
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(reached[0]);
    ::close(hold[1]);

    EXPECT_EQ(read_file(out / "done.txt"), "new done");
    EXPECT_EQ(read_file(out / "data/big.bin"), "old big");
    // Workers write the entries after the large one meanwhile; each stands whole, old or new.
    if (engine_workers() == 1)
        EXPECT_EQ(read_file(out / "data/later.txt"), "old later");
    else
        EXPECT_PRED1([](const std::string& text) { return text == "old later" || text == "new later"; },
                     read_file(out / "data/later.txt"));
    EXPECT_EQ(read_file(out / "data/keep.txt"), "keep");
    EXPECT_EQ(count_temporary_files(out), unnamed ? 0 : 1);

    UnzRun again;
    again.archive = archive;
    again.base_dir = out.string();
    EXPECT_EQ(again.go().rc, DZ_OK);
    EXPECT_EQ(fs::file_size(out / "data/big.bin"), 32u << 20);
    EXPECT_EQ(read_file(out / "data/later.txt"), "new later");
    EXPECT_EQ(read_file(out / "data/keep.txt"), "keep");
    EXPECT_EQ(count_temporary_files(out), 0);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KillTest, testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "unnamed_files" : "named_temporary");
});

// Files a killed extraction may leave where the file system has no unnamed files, and look-alikes
// that are not the engine's: the next extraction into the folder removes only the former.
TEST(InterruptedWriteTest, TheNextExtractionRemovesOnlyItsOwnLeftovers) {
    TempFolder tmp;
    fs::path archive = tmp / "a.zip", out = tmp / "out";
    make_archive(archive, {file("sub/new.txt", "new"), file("top.txt", "top")});
    write_file(out / "sub/.dz0123456789abcdef.tmp", "killed");
    write_file(out / ".dzfedcba9876543210.tmp", "killed too");
    write_file(tmp / "elsewhere.txt", "precious");
    const std::vector<std::string> kept{
        ".dz0123456789ABCDEF.tmp",  // upper case: not a name the engine makes
        ".dz0123456789abcde.tmp",   // one digit short
        ".dz0123456789abcdef.tmp~", // something else's backup
        "dz0123456789abcdef.tmp",   // no dot
        ".dz1111111111111111.tmp",  // a link with the name: left alone, its target too
        ".dz2222222222222222.tmp",  // a folder with the name
        ".dz3333333333333333.tmp",  // held open and locked by a running extraction
    };
    for (size_t i = 0; i < 4; ++i)
        write_file(out / "sub" / kept[i], "not ours");
    fs::create_symlink(tmp / "elsewhere.txt", out / "sub" / kept[4]);
    fs::create_directory(out / "sub" / kept[5]);
    // A running extraction's named temporary file, as where unnamed files are refused.
    UniqueFd running(::open((out / "sub" / kept[6]).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(running);
    ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);
    std::vector<std::string> owned_by_other;
    if (::geteuid() == 0) {
        write_file(out / "sub/.dz4444444444444444.tmp", "another user's");
        ASSERT_EQ(::chown((out / "sub/.dz4444444444444444.tmp").c_str(), 65534, 65534), 0);
        owned_by_other.push_back(".dz4444444444444444.tmp");
    }

    UnzRun run;
    run.archive = archive;
    run.base_dir = out.string();
    EXPECT_EQ(run.go().rc, DZ_OK);

    std::vector<std::string> expected{"new.txt"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    expected.insert(expected.end(), owned_by_other.begin(), owned_by_other.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(out / "sub"), expected);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"sub", "top.txt"}));
    EXPECT_EQ(read_file(tmp / "elsewhere.txt"), "precious");
}

// The final mode, with unnamed files and with named temporary ones.
class FinalModeTest : public testing::TestWithParam<bool> {};

TEST_P(FinalModeTest, TheStoredOneOrTheUmasks) {
    std::optional<UnnamedFilesRefused> refused;
    if (!GetParam()) refused.emplace();
    TempFolder tmp;
    fs::path out = tmp / "out";
    Entry shared = file("shared.txt", "s");
    shared.unix_mode = 0644;
    make_archive(tmp / "a.zip", {shared, file("plain.txt", "p")});
    fs::create_directories(out);
    mode_t old_mask = ::umask(027);
    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = out.string();
    run.go();
    ::umask(old_mask);
    EXPECT_EQ(run.rc, DZ_OK);
    struct stat st {};
    ASSERT_EQ(::stat((out / "shared.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat((out / "plain.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a file without a stored mode gets the umask's";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FinalModeTest, testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "unnamed_files" : "named_temporary");
});

} // namespace
} // namespace vorn::zip::test
