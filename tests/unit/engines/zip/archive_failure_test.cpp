// Failures of the whole extraction: the archive or the base folder cannot be used; nothing is written.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

// What is wrong with the input of one run. The values up to directory_short change the archive's
// bytes, folder and missing point the run at another path, and the base values leave the archive
// sound and spoil only the target.
enum class Damage {
    none,
    text_file,
    empty_file,
    cut_in_data,
    cut_in_directory,
    cut_end_record,
    directory_short,
    folder,
    missing,
    base_missing,
    base_is_file
};

struct FailureCase {
    const char* label;
    Damage damage;
    int32_t rc;
};

class ArchiveFailureTest : public testing::TestWithParam<FailureCase> {};

// The archive's central directory: from the first central header to the end record.
size_t central_start(const std::string& bytes) {
    // Finds the signature of the first central header, which lies behind the data of all entries.
    return bytes.find("PK\x01\x02");
}

TEST_P(ArchiveFailureTest, FailsAsAWhole) {
    TempFolder tmp;
    fs::path archive = tmp / "a.zip";
    fs::path out = tmp / "out";
    fs::create_directories(out);
    make_archive(archive, {file("one.txt", text_data(5000)), file("two.txt", "2"), file("three.txt", "3")});
    std::string bytes = read_file(archive);
    std::string base = out.string();

    switch (GetParam().damage) {
    case Damage::none:
        break;
    case Damage::text_file:
        write_file(archive, "just some text, certainly no zip archive\n");
        break;
    case Damage::empty_file:
        write_file(archive, "");
        break;
    case Damage::cut_in_data:
        // The three local headers with their names alone need 113 bytes, so the first 100 hold
        // neither a central directory nor an end record.
        write_file(archive, bytes.substr(0, 100));
        break;
    case Damage::cut_in_directory:
        // A central header has 46 fixed bytes, so the cut falls inside the first one and the end
        // record is gone too.
        write_file(archive, bytes.substr(0, central_start(bytes) + 30));
        break;
    case Damage::cut_end_record:
        // The signature of the end record can still be found, but the record is no longer
        // complete.
        write_file(archive, bytes.substr(0, bytes.size() - 5));
        break;
    case Damage::directory_short: {
        // Drop the last central header; the end record still counts three.
        size_t last = bytes.rfind("PK\x01\x02");
        // The end record is kept whole, which sets this case apart from the cuts: the file is
        // recognised as a zip archive, and only the count of three against two headers gives the
        // damage away, hence DZ_ERR_DAMAGED.
        size_t end = bytes.rfind("PK\x05\x06");
        write_file(archive, bytes.substr(0, last) + bytes.substr(end));
        break;
    }
    case Damage::folder:
        archive = tmp / "out";
        break;
    case Damage::missing:
        archive = tmp / "nothing.zip";
        break;
    case Damage::base_missing:
        base = (tmp / "no/such/folder").string();
        break;
    case Damage::base_is_file:
        // The archive serves as the file that is no folder; it is sound, so the error can only
        // come from the base.
        base = (tmp / "a.zip").string();
        break;
    }

    UnzRun run;
    run.archive = archive;
    run.base_dir = base;
    run.go();
    EXPECT_EQ(run.rc, GetParam().rc) << DZ_ResultText(run.rc) << ": " << run.result.detail;
    // The sound case is the control that shows the unspoiled archive extracts. Each failure must
    // explain itself in the detail text and report no problems of single entries, since no entry
    // was begun.
    if (run.rc != DZ_OK) {
        EXPECT_NE(run.result.detail[0], '\0');
        EXPECT_TRUE(fs::is_empty(out) || GetParam().damage == Damage::folder);
        EXPECT_TRUE(run.problems.empty());
    }
}

// Without a complete end record the file is no zip archive at all, whereas a directory that
// contradicts its end record is a damaged one. A path that cannot be opened as a file and an
// unusable base folder have codes of their own.
INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveFailureTest,
    testing::Values(FailureCase{"sound", Damage::none, DZ_OK},
                    FailureCase{"text_file", Damage::text_file, DZ_ERR_NOT_ZIP},
                    FailureCase{"empty_file", Damage::empty_file, DZ_ERR_NOT_ZIP},
                    FailureCase{"cut_in_data", Damage::cut_in_data, DZ_ERR_NOT_ZIP},
                    FailureCase{"cut_in_directory", Damage::cut_in_directory, DZ_ERR_NOT_ZIP},
                    FailureCase{"cut_end_record", Damage::cut_end_record, DZ_ERR_NOT_ZIP},
                    FailureCase{"directory_short", Damage::directory_short, DZ_ERR_DAMAGED},
                    FailureCase{"folder", Damage::folder, DZ_ERR_OPEN},
                    FailureCase{"missing", Damage::missing, DZ_ERR_OPEN},
                    FailureCase{"base_missing", Damage::base_missing, DZ_ERR_BASE_DIR},
                    FailureCase{"base_is_file", Damage::base_is_file, DZ_ERR_BASE_DIR}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test

namespace vorn::zip::test {
namespace {

// A FIFO named as the archive (or swapped in for it) is refused at once, not waited on for a writer.
// Run in a child with an alarm, so that a regression fails instead of hanging the suite.
TEST(ArchiveFifoTest, RefusedWithoutBlocking) {
    TempFolder tmp;
    fs::path fifo = tmp / "a.zip", out = tmp / "out";
    fs::create_directories(out);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Called before the fork so that the child inherits the library object ready for use and its
    // alarm covers little but the extraction.
    EngineLibrary::shared();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The exit status is the child's only report, as assertions failing in it would not reach the
    // parent. Leaving through _exit skips the destructor of tmp, so the folder is still there for
    // the parent to check.
    if (child == 0) {
        ::alarm(60);
        UnzRun run;
        run.archive = fifo;
        run.base_dir = out.string();
        run.go();
        ::_exit(run.rc == DZ_ERR_OPEN && std::string(run.result.detail) == "not a file" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the alarm goes off, its signal ends the child, and WIFEXITED is then false.
    ASSERT_TRUE(WIFEXITED(status)) << "the extraction blocked on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(out));
}

} // namespace
} // namespace vorn::zip::test
