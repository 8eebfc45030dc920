// Encrypted entries: traditional PKWARE encryption (Info-ZIP zip) and WinZip AES (7-Zip, which
// writes AE-2 entries without a CRC), with right, wrong and no passwords.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

struct PasswordCase {
    const char* label;
    const char* make;                   // run in a folder with text.txt and rand.bin; writes ../a.zip
    std::vector<std::string> passwords; // the callback's answers, then cancel
    uint32_t tries;
    int32_t rc;
    int32_t code;   // the reason reported for each entry, 0 when extracted
    size_t prompts; // how often the callback was asked
};

class PasswordTest : public testing::TestWithParam<PasswordCase> {};

constexpr const char* kTraditional = "zip -q -P s3cret ../a.zip text.txt rand.bin";
constexpr const char* kAes256 = "7z a -tzip -bd -mem=AES256 -ps3cret ../a.zip text.txt rand.bin >/dev/null";
constexpr const char* kAes128 = "7z a -tzip -bd -mem=AES128 -ps3cret ../a.zip text.txt rand.bin >/dev/null";

TEST_P(PasswordTest, AsksAndExtractsOrFails) {
    const PasswordCase& c = GetParam();
    TempFolder tmp;
    fs::path src = tmp / "src", out = tmp / "out";
    // Longer than one buffer of the engine's data (512 KiB), so the decryption runs across reads.
    write_file(src / "text.txt", text_data(600 << 10));
    write_file(src / "rand.bin", random_data(300000, 7)); // 7-Zip stores it: the AES path without inflate
    ASSERT_EQ(run_shell("cd '" + src.string() + "' && " + c.make), 0);
    write_file(out / "rand.bin", "old");

    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = out.string();
    run.passwords = c.passwords;
    run.password_tries = c.tries;
    run.go();

    EXPECT_EQ(run.rc, c.rc);
    EXPECT_EQ(run.password_prompts.size(), c.prompts);
    // A wrong traditional password passes its one-byte check once in 256 times; then only the data
    // (inflate or CRC) gives it away.
    auto same_reason = [&](int32_t got) {
        if (c.code != DZ_ENTRY_WRONG_PASSWORD) return got == c.code;
        return got == DZ_ENTRY_WRONG_PASSWORD || got == DZ_ENTRY_BAD_DATA || got == DZ_ENTRY_CHECK_FAILED;
    };
    EXPECT_PRED1(same_reason, run.problem_code("text.txt"));
    EXPECT_PRED1(same_reason, run.problem_code("rand.bin"));
    if (c.code == 0) {
        EXPECT_EQ(read_file(out / "text.txt"), text_data(600 << 10));
        EXPECT_EQ(read_file(out / "rand.bin"), random_data(300000, 7));
    } else {
        EXPECT_FALSE(fs::exists(out / "text.txt"));
        EXPECT_EQ(read_file(out / "rand.bin"), "old");
    }
    EXPECT_EQ(count_temporary_files(out), 0);
}

// A password that opened one entry is tried on the next without asking: one prompt for both.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordTest,
    testing::Values(
        PasswordCase{"traditional_right", kTraditional, {"s3cret"}, 1, DZ_OK, 0, 1},
        PasswordCase{"traditional_wrong",
                     kTraditional,
                     {"wrong", "wrong"},
                     1,
                     DZ_ENTRIES_FAILED,
                     DZ_ENTRY_WRONG_PASSWORD,
                     2},
        PasswordCase{"traditional_second_try", kTraditional, {"wrong", "s3cret"}, 2, DZ_OK, 0, 2},
        PasswordCase{"traditional_cancel", kTraditional, {}, 3, DZ_ENTRIES_FAILED, DZ_ENTRY_NO_PASSWORD, 2},
        PasswordCase{"aes256_right", kAes256, {"s3cret"}, 1, DZ_OK, 0, 1},
        PasswordCase{
            "aes256_wrong", kAes256, {"wrong", "wrong"}, 1, DZ_ENTRIES_FAILED, DZ_ENTRY_WRONG_PASSWORD, 2},
        PasswordCase{"aes256_second_try", kAes256, {"bad", "s3cret"}, 2, DZ_OK, 0, 2},
        PasswordCase{"aes256_cancel", kAes256, {}, 1, DZ_ENTRIES_FAILED, DZ_ENTRY_NO_PASSWORD, 2},
        PasswordCase{"aes128_right", kAes128, {"s3cret"}, 1, DZ_OK, 0, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PasswordCallbackTest, CancelAllStopsAskingAndNoCallbackMeansNoPassword) {
    TempFolder tmp;
    write_file(tmp / "src/a", "a");
    write_file(tmp / "src/b", "b");
    ASSERT_EQ(run_shell("cd '" + (tmp / "src").string() + "' && zip -q -P pw ../a.zip a b"), 0);
    fs::create_directories(tmp / "out");
    std::string archive = (tmp / "a.zip").string(), base = (tmp / "out").string();

    int asked = 0;
    DZ_UnzRequest request{};
    request.size = sizeof request;
    request.archive = archive.c_str();
    request.base_dir = base.c_str();
    request.options = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
    request.context = &asked;
    request.password = [](void* context, const char*, uint32_t, char*, size_t) {
        ++*static_cast<int*>(context);
        return int(DZ_PASSWORD_CANCEL_ALL);
    };
    DZ_UnzResult result{};
    result.size = sizeof result;
    EXPECT_EQ(EngineLibrary::shared().unz_exec(&request, &result), DZ_ENTRIES_FAILED);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(result.failed, 2u);

    request.password = nullptr;
    EXPECT_EQ(EngineLibrary::shared().unz_exec(&request, &result), DZ_ENTRIES_FAILED);
    EXPECT_EQ(result.failed, 2u);
    EXPECT_TRUE(fs::is_empty(tmp / "out"));
}

} // namespace
} // namespace vorn::zip::test
