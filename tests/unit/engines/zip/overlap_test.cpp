// Archives whose entries share their data (the "overlap" zip bomb, where many central records point
// at one large entry) are refused as a whole before anything is written; entries without data may
// share a local header.
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

struct LayoutCase {
    const char* label; // the layout of that name in tests/support/make_archive.py
    int32_t rc;
    const char* detail; // part of the detail of a refusal
};

class OverlapTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(OverlapTest, RefusedBeforeAnythingIsWritten) {
    TempFolder tmp;
    fs::path archive = tmp / "a.zip", out = tmp / "out";
    // The layout of that name in make_archive.py, written record by record.
    ASSERT_EQ(run_shell("python3 '" MAKE_ARCHIVE "' layout '" + archive.string() + "' " + GetParam().label),
              0);
    ASSERT_LT(fs::file_size(archive), 16u << 10);
    write_file(out / "a.txt", "old");

    UnzRun run;
    run.archive = archive;
    run.base_dir = out.string();
    run.go();
    EXPECT_EQ(run.rc, GetParam().rc) << DZ_ResultText(run.rc) << ": " << run.result.detail;
    if (GetParam().rc == DZ_ERR_DAMAGED) {
        EXPECT_NE(std::string(run.result.detail).find(GetParam().detail), std::string::npos)
            << run.result.detail;
        EXPECT_TRUE(run.problems.empty());
        // No entry was started (reports of entry 0 only tell that the archive is still being read).
        for (const DZ_Progress& p : run.progress)
            EXPECT_EQ(p.entry_number, 0u);
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(out))
            found.push_back(e.path());
        EXPECT_EQ(found, (std::vector<fs::path>{out / "a.txt"}));
        EXPECT_EQ(read_file(out / "a.txt"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OverlapTest,
    testing::Values(LayoutCase{"sound", DZ_OK, ""},
                    LayoutCase{"many_records_one_entry", DZ_ERR_DAMAGED, "share their data"},
                    LayoutCase{"header_inside_other_data", DZ_ERR_DAMAGED, "share their data"},
                    LayoutCase{"empty_header_inside_other_data", DZ_ERR_DAMAGED, "share their data"},
                    LayoutCase{"data_runs_into_directory", DZ_ERR_DAMAGED, "central directory"},
                    LayoutCase{"empty_files_and_folders_share_a_header", DZ_OK, ""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
