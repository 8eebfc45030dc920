// A write that fails half way (a full disk, simulated by a file size limit) leaves the old file as it
// was and no temporary file behind.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

TEST(InterruptedWriteTest, FullDiskKeepsTheOldFile) {
    TempFolder tmp;
    fs::path out = tmp / "out";
    make_archive(tmp / "a.zip", {file("small.txt", "small"), file("big.bin", random_data(2 << 20, 3)),
                                 file("after.txt", "after")});
    write_file(out / "big.bin", "old contents");
    EngineLibrary::shared(); // loaded before the limit, in the parent

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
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

} // namespace
} // namespace vorn::zip::test
