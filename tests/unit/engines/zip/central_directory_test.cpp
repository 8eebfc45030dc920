// The engine's own reading of the central directory, which positioned reads of an entry's data rely
// on: every entry's data offset points at its data, in archives written by different tools.
#include "central_directory.h"
#include "temp_folder.h"
#include "unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

struct ToolCase {
    const char* label;
    const char* command; // run in a folder holding the files below, writes ../a.zip without compression
};

class CentralDirectoryTest : public testing::TestWithParam<ToolCase> {};

TEST_P(CentralDirectoryTest, DataOffsetsPointAtEachEntrysData) {
    TempFolder tmp;
    const std::vector<std::pair<std::string, std::string>> files{
        {"a.txt", "first file"}, {"sub/b.txt", std::string(70000, 'b')}, {"sub/empty", ""}};
    for (const auto& [name, content] : files)
        write_file(tmp / "src" / name, content);
    ASSERT_EQ(run_shell("cd '" + (tmp / "src").string() + "' && " + GetParam().command), 0);

    UniqueFd fd(::open((tmp / "a.zip").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    struct stat st {};
    ASSERT_EQ(::fstat(fd.get(), &st), 0);
    std::vector<CentralDirectory> found = find_central_directories(fd.get(), uint64_t(st.st_size));
    ASSERT_EQ(found.size(), 1u);
    CentralDirectory& dir = found[0];
    read_local_headers(fd.get(), uint64_t(st.st_size), dir);
    EXPECT_EQ(find_unsafe_layout(dir), "");

    std::map<std::string, std::string> read_back;
    for (const CentralEntry& e : dir.entries) {
        if (e.is_folder()) continue;
        ASSERT_NE(e.data_offset, 0u) << e.name;
        EXPECT_EQ(e.method, 0) << e.name;
        EXPECT_EQ(e.compressed_size, e.uncompressed_size) << e.name;
        EXPECT_LE(e.data_end(), dir.offset) << e.name;
        std::string data(e.compressed_size, '\0');
        ASSERT_EQ(::pread(fd.get(), data.data(), data.size(), off_t(e.data_offset)), ssize_t(data.size()));
        read_back[e.name] = data;
    }
    EXPECT_EQ(read_back, (std::map<std::string, std::string>(files.begin(), files.end())));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CentralDirectoryTest,
    testing::Values(ToolCase{"info_zip", "zip -q -0 -r ../a.zip ."},
                    ToolCase{"info_zip_zip64", "zip -q -0 -r -fz ../a.zip ."},
                    ToolCase{"python_zip64_local_headers",
                             "python3 -c \"import os, zipfile\n"
                             "with zipfile.ZipFile('../a.zip', 'w') as z:\n"
                             "    for n in ['a.txt', 'sub/b.txt', 'sub/empty']:\n"
                             "        with open(n, 'rb') as f, z.open(n, 'w', force_zip64=True) as o: "
                             "o.write(f.read())\n\""},
                    ToolCase{"seven_zip", "7z a -tzip -mx=0 -bd ../a.zip . >/dev/null"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
