// The library as a loader sees it: its exports, its version and the calls that do no extraction.
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>

namespace vorn::zip::test {
namespace {

TEST(ZipAbi, ExportsExactlyTheSixEntryPoints) {
    std::set<std::string> exported;
    FILE* pipe = ::popen("nm -D --defined-only '" DELZIP_PATH "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 512> line{};
    while (std::fgets(line.data(), int(line.size()), pipe)) {
        std::string text(line.data());
        auto space = text.find_last_of(' ');
        std::string type = text.substr(space - 1, 1);
        if (type == "T" || type == "W" || type == "D" || type == "B" || type == "V" || type == "u")
            exported.insert(text.substr(space + 1, text.find('\n') - space - 1));
    }
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(exported, (std::set<std::string>{"DZ_UnzExec", "DZ_ZipExec", "DZ_Version", "DZ_PrivVersion",
                                               "DZ_Abort", "DZ_Path"}));
}

TEST(ZipAbi, VersionPathAndUnsupportedZipExec) {
    auto& lib = EngineLibrary::shared();
    EXPECT_EQ(lib.version(), 179);
    EXPECT_EQ(lib.priv_version() / 10000, 179);
    EXPECT_EQ(lib.zip_exec(nullptr), DZ_ERR_UNSUPPORTED);
    EXPECT_EQ(std::filesystem::canonical(lib.path()), std::filesystem::canonical(DELZIP_PATH));
    EXPECT_EQ(lib.abort(&lib), DZ_ERR_NOT_RUNNING);
}

TEST(ZipAbi, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    std::vector<int32_t> codes{DZ_OK,
                               DZ_ENTRIES_FAILED,
                               DZ_ERR_ARGS,
                               DZ_ERR_UNSUPPORTED,
                               DZ_ERR_OPEN,
                               DZ_ERR_NOT_ZIP,
                               DZ_ERR_DAMAGED,
                               DZ_ERR_BASE_DIR,
                               DZ_ERR_NO_MEMORY,
                               DZ_ERR_ABORTED,
                               DZ_ERR_NOT_RUNNING,
                               DZ_ERR_INTERNAL,
                               DZ_ENTRY_UNSAFE_NAME,
                               DZ_ENTRY_BAD_PATH,
                               DZ_ENTRY_EXISTS,
                               DZ_ENTRY_NO_PASSWORD,
                               DZ_ENTRY_WRONG_PASSWORD,
                               DZ_ENTRY_UNSUPPORTED,
                               DZ_ENTRY_CHECK_FAILED,
                               DZ_ENTRY_BAD_DATA,
                               DZ_ENTRY_READ,
                               DZ_ENTRY_WRITE};
    for (int32_t code : codes)
        texts.insert(DZ_ResultText(code));
    EXPECT_EQ(texts.size(), codes.size());
    EXPECT_EQ(texts.count(DZ_ResultText(-12345)), 0u);
}

TEST(ZipAbi, RefusesBadRequestsAndAcceptsShorterStructs) {
    auto& lib = EngineLibrary::shared();
    DZ_UnzResult result{};
    result.size = sizeof result;
    EXPECT_EQ(lib.unz_exec(nullptr, &result), DZ_ERR_ARGS);
    DZ_UnzRequest request{};
    request.size = 4;
    EXPECT_EQ(lib.unz_exec(&request, nullptr), DZ_ERR_ARGS);
    // A result too small to hold its size is refused before anything is done.
    std::string absent = "no-such-archive.zip";
    request.size = sizeof request;
    request.archive = absent.c_str();
    uint32_t tiny[2] = {2, 0xEEEE};
    EXPECT_EQ(lib.unz_exec(&request, reinterpret_cast<DZ_UnzResult*>(tiny)), DZ_ERR_ARGS);
    EXPECT_EQ(tiny[1], 0xEEEEu);

    // A caller built against a header whose request ended after the archive name: every other field
    // reads as zero (no base folder, every entry, no callbacks), and a short result is filled as far
    // as it goes.
    TempFolder tmp;
    std::string archive = (tmp / "a.zip").string();
    ASSERT_EQ(run_shell("cd '" + tmp.path().string() + "' && echo hi > f && zip -q a.zip f && rm f"), 0);
    request = {};
    request.size = offsetof(DZ_UnzRequest, base_dir);
    request.archive = archive.c_str();
    struct {
        uint32_t size;
        uint64_t entries;
        uint64_t guard; // past the size: never written
    } short_result{offsetof(DZ_UnzResult, selected), 99, 0xEEEE};
    int32_t rc;
    {
        vorn::test::CurrentFolder current(tmp.path());
        rc = lib.unz_exec(&request, reinterpret_cast<DZ_UnzResult*>(&short_result));
    }
    EXPECT_EQ(rc, DZ_OK);
    EXPECT_EQ(short_result.entries, 1u);
    EXPECT_EQ(short_result.guard, 0xEEEEu);
    // Overwriting was not asked for, yet there was nothing to overwrite.
    EXPECT_EQ(read_file(tmp / "f"), "hi\n");
}

} // namespace
} // namespace vorn::zip::test
