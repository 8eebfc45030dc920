// Archives whose entries share their data (the "overlap" zip bomb, where many central records point
// at one large entry) are refused as a whole before anything is written; entries without data may
// share a local header.
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

// Python that writes an archive by hand: local(name, data, deflate) returns a local record and what
// its central record needs; the case's lines set `body` (the local records) and `cd` (the central
// records, from central(name, info, offset)).
const char* kMaker = R"(import struct, sys, zlib
def local(name, data, deflate):
    c = zlib.compress(data)[2:-4] if deflate else data
    info = (8 if deflate else 0, zlib.crc32(data), len(c), len(data))
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, info[0], 0, 0x21, info[1], info[2], info[3],
                       len(name), 0) + name + c, info
def central(name, info, offset):
    m, crc, cs, us = info
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, m, 0, 0x21, crc, cs, us, len(name),
                       0, 0, 0, 0, 0x10 if name.endswith(b'/') else 0, offset) + name
)";

const char* kWriter = R"(
n = cd.count(b'PK\x01\x02')
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n, n, len(cd), len(body), 0)
open(sys.argv[1], 'wb').write(body + cd + end)
)";

struct LayoutCase {
    const char* label;
    const char* layout; // Python lines setting body and cd
    int32_t rc;
    const char* detail; // part of the detail of a refusal
};

class OverlapTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(OverlapTest, RefusedBeforeAnythingIsWritten) {
    TempFolder tmp;
    fs::path archive = tmp / "a.zip", out = tmp / "out";
    write_file(tmp / "make.py", std::string(kMaker) + GetParam().layout + kWriter);
    ASSERT_EQ(run_shell("python3 '" + (tmp / "make.py").string() + "' '" + archive.string() + "'"), 0);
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
        EXPECT_TRUE(run.progress.empty());
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(out))
            found.push_back(e.path());
        EXPECT_EQ(found, (std::vector<fs::path>{out / "a.txt"}));
        EXPECT_EQ(read_file(out / "a.txt"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OverlapTest,
                         testing::Values(LayoutCase{"sound", R"(
a, ia = local(b'a.txt', b'x' * 10000, True)
b, ib = local(b'b.txt', b'y' * 100, False)
body = a + b
cd = central(b'a.txt', ia, 0) + central(b'b.txt', ib, len(a))
)",
                                                    DZ_OK, ""},
                                         LayoutCase{"many_records_one_entry", R"(
a, ia = local(b'a.txt', b'x' * 100000, True)
body = a
cd = b''.join(central(b'f%d.txt' % i, ia, 0) for i in range(50))
)",
                                                    DZ_ERR_DAMAGED, "share their data"},
                                         LayoutCase{"header_inside_other_data", R"(
b, ib = local(b'b.txt', b'y' * 1000, False)
a, ia = local(b'a.txt', b'z' * 100 + b + b'z' * 100, False)
body = a
cd = central(b'a.txt', ia, 0) + central(b'b.txt', ib, 35 + 100)
)",
                                                    DZ_ERR_DAMAGED, "share their data"},
                                         LayoutCase{"empty_header_inside_other_data", R"(
e, ie = local(b'e.txt', b'', False)
a, ia = local(b'a.txt', b'z' * 100 + e + b'z' * 100, False)
body = a
cd = central(b'a.txt', ia, 0) + central(b'e.txt', ie, 35 + 100)
)",
                                                    DZ_ERR_DAMAGED, "share their data"},
                                         LayoutCase{"data_runs_into_directory", R"(
a, ia = local(b'a.txt', b'x' * 1000, False)
body = a
cd = central(b'a.txt', (ia[0], ia[1], ia[2] + 20, ia[3]), 0)
)",
                                                    DZ_ERR_DAMAGED, "central directory"},
                                         LayoutCase{"empty_files_and_folders_share_a_header", R"(
e, ie = local(b'e.txt', b'', False)
f, if_ = local(b'f.txt', b'data', False)
body = e + f
cd = (central(b'e.txt', ie, 0) + central(b'e2.txt', ie, 0) + central(b'dir/', ie, 0) +
      central(b'f.txt', if_, len(e)))
)",
                                                    DZ_OK, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
