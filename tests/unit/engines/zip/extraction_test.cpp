// The main paths of an extraction through DelZip179.dll: what lands where, with which options.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

class ExtractionTest : public testing::Test {
protected:
    fs::path archive() const { return tmp / "a.zip"; }
    fs::path out() const { return tmp / "out"; }
    UnzRun run_into_out() {
        fs::create_directories(out());
        UnzRun run;
        run.archive = archive();
        run.base_dir = out().string();
        return run;
    }
    TempFolder tmp;
};

TEST_F(ExtractionTest, EveryEntryWithItsFoldersReplacingExistingFiles) {
    make_archive(archive(),
                 {folder("docs/"), file("docs/a.txt", "alpha"), file("deep/er/b.bin", random_data(3000, 1)),
                  file("top.txt", "top"), file("empty.txt", ""), folder("only/folder/")});
    write_file(out() / "top.txt", "an older and longer text");
    UnzRun run = run_into_out().go();
    EXPECT_EQ(run.rc, DZ_OK);
    EXPECT_EQ(run.result.entries, 6u);
    EXPECT_EQ(run.result.selected, 6u);
    EXPECT_EQ(run.result.extracted, 6u);
    EXPECT_EQ(run.result.failed, 0u);
    EXPECT_EQ(run.result.bytes_written, 5u + 3000 + 3);
    EXPECT_EQ(read_file(out() / "docs/a.txt"), "alpha");
    EXPECT_EQ(read_file(out() / "deep/er/b.bin"), random_data(3000, 1));
    EXPECT_EQ(read_file(out() / "top.txt"), "top");
    EXPECT_TRUE(fs::is_regular_file(out() / "empty.txt"));
    EXPECT_EQ(fs::file_size(out() / "empty.txt"), 0u);
    EXPECT_TRUE(fs::is_directory(out() / "only/folder"));
    EXPECT_EQ(count_temporary_files(out()), 0);
}

// Archives written by Info-ZIP zip: forced zip64 records, and data descriptors from a pipe.
struct ToolCase {
    const char* label;
    const char* zip_command; // run in a folder holding the files below, must write ../a.zip
};

class ToolArchiveTest : public ExtractionTest, public testing::WithParamInterface<ToolCase> {};

TEST_P(ToolArchiveTest, ExtractsEveryFile) {
    fs::path src = tmp / "src";
    // Each longer than one buffer of the engine's (512 KiB of data, 256 KiB of stored bytes).
    write_file(src / "big.txt", text_data(600 << 10));
    write_file(src / "sub/rand.bin", random_data(300000, 2));
    write_file(src / "sub/empty", "");
    ASSERT_EQ(run_shell("cd '" + src.string() + "' && " + GetParam().zip_command), 0);
    UnzRun run = run_into_out().go();
    EXPECT_EQ(run.rc, DZ_OK) << (run.problems.empty() ? "" : run.problems[0].text);
    EXPECT_EQ(read_file(out() / "big.txt"), text_data(600 << 10));
    EXPECT_EQ(read_file(out() / "sub/rand.bin"), random_data(300000, 2));
    EXPECT_TRUE(fs::is_regular_file(out() / "sub/empty"));
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolArchiveTest,
                         testing::Values(ToolCase{"zip64", "zip -q -r -fz ../a.zip ."},
                                         ToolCase{"data_descriptors", "zip -q -r - . | cat > ../a.zip"},
                                         ToolCase{"seven_zip", "7z a -tzip -bd ../a.zip . >/dev/null"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExtractionTest, NamesInUtf8AndCodePage437) {
    Entry cp437 = file("caf\xc3\xa9.txt", "cp437"); // stored as the byte 0x82, unflagged
    cp437.cp437_name = true;
    Entry unicode_field = file("\xc3\xa0\xc3\xa8.txt", "field"); // unflagged bytes 0x85 0x8a ...
    unicode_field.cp437_name = true;
    unicode_field.unicode_path = "\xce\xb1\xce\xb2.txt"; // ... with the field naming it in Greek
    make_archive(archive(), {file("gr\xc3\xbc\xc3\x9f.txt", "utf8"), cp437, unicode_field});
    // Info-ZIP zip writes UTF-8 bytes without the flag; valid UTF-8 is kept as it is.
    write_file(tmp / "src/\xc3\xb8.txt", "raw");
    ASSERT_EQ(run_shell("cd '" + (tmp / "src").string() + "' && LC_ALL=C.UTF-8 zip -q ../a.zip *.txt"), 0);

    UnzRun run = run_into_out().go();
    EXPECT_EQ(run.rc, DZ_OK);
    EXPECT_EQ(read_file(out() / "gr\xc3\xbc\xc3\x9f.txt"), "utf8");
    EXPECT_EQ(read_file(out() / "caf\xc3\xa9.txt"), "cp437");
    EXPECT_EQ(read_file(out() / "\xce\xb1\xce\xb2.txt"), "field");
    EXPECT_EQ(read_file(out() / "\xc3\xb8.txt"), "raw");
    EXPECT_EQ(run.result.extracted, 4u);
}

TEST_F(ExtractionTest, EmptyBaseFolderMeansTheCurrentFolder) {
    make_archive(archive(), {file("here/x.txt", "x")});
    fs::create_directories(out());
    UnzRun run;
    run.archive = archive();
    {
        vorn::test::CurrentFolder current(out());
        run.go();
    }
    EXPECT_EQ(run.rc, DZ_OK);
    EXPECT_EQ(read_file(out() / "here/x.txt"), "x");
}

// What lands in the base folder, by archive, masks and options: every file and folder below it after
// the run ("name/" for a folder), with the file's content.
using Tree = std::map<std::string, std::string>;

Tree tree_of(const fs::path& folder) {
    Tree t;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_directory())
            t[name + "/"] = "";
        else
            t[name] = read_file(e.path());
    }
    return t;
}

struct SelectionCase {
    const char* label;
    std::vector<Entry> entries;
    std::vector<std::string> patterns;
    uint32_t options;
    Tree before; // files in the base folder before the run
    int32_t rc;
    uint64_t selected, extracted, skipped; // when the run is done
    Tree after;
    std::vector<std::pair<std::string, int32_t>> problems; // entry and its reason
};

class SelectionTest : public ExtractionTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, WritesWhatIsSelected) {
    const SelectionCase& c = GetParam();
    make_archive(archive(), c.entries);
    for (const auto& [name, content] : c.before)
        write_file(out() / name, content);
    UnzRun run = run_into_out();
    run.patterns = c.patterns;
    run.options = c.options;
    run.go();
    ASSERT_EQ(run.rc, c.rc);
    if (c.rc == DZ_OK) {
        EXPECT_EQ(run.result.entries, c.entries.size());
        EXPECT_EQ(run.result.selected, c.selected);
        EXPECT_EQ(run.result.extracted, c.extracted);
        EXPECT_EQ(run.result.skipped, c.skipped);
        EXPECT_EQ(run.result.failed, 0u);
    }
    EXPECT_EQ(tree_of(out()), c.after);
    for (const auto& [name, code] : c.problems)
        EXPECT_EQ(run.problem_code(name), code) << name;
}

constexpr uint32_t kDefault = DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE;
const std::vector<Entry> kThree{file("a/keep.txt", "1"), file("a/skip.bin", "2"), file("b/keep.TXT", "3")};

// One row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionTest,
    testing::Values(
        SelectionCase{"empty_archive", {}, {"*.*"}, kDefault, {}, DZ_OK, 0, 0, 0, {}, {}},
        SelectionCase{"folders_only", {folder("a/"), folder("a/b/")}, {"*.*"}, kDefault, {}, DZ_OK, 2, 2, 0,
                      {{"a/", ""}, {"a/b/", ""}}, {}},
        // A mask matches the whole stored name, in any case.
        SelectionCase{"mask", kThree, {"*.txt"}, kDefault, {}, DZ_OK, 2, 2, 0,
                      {{"a/", ""}, {"a/keep.txt", "1"}, {"b/", ""}, {"b/keep.TXT", "3"}}, {}},
        // Without folder names every file lands in the base folder; without overwrite existing files
        // stay and are reported as skipped, not failed.
        SelectionCase{"flat_without_overwrite", kThree, {"a/*"}, 0, {{"keep.txt", "old"}}, DZ_OK, 2, 1, 1,
                      {{"keep.txt", "old"}, {"skip.bin", "2"}}, {{"a/keep.txt", DZ_ENTRY_EXISTS}}},
        SelectionCase{"freshen_refused", kThree, {"*.*"}, kDefault | DZ_UNZ_FRESHEN, {}, DZ_ERR_UNSUPPORTED, 0, 0,
                      0, {}, {}},
        SelectionCase{"update_refused", kThree, {"*.*"}, kDefault | DZ_UNZ_UPDATE, {}, DZ_ERR_UNSUPPORTED, 0, 0,
                      0, {}, {}},
        SelectionCase{"test_refused", kThree, {"*.*"}, kDefault | DZ_UNZ_TEST, {}, DZ_ERR_UNSUPPORTED, 0, 0, 0,
                      {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(ExtractionTest, ProgressOncePerEntryAndPerMegabyte) {
    make_archive(archive(), {file("small", "s"), file("big", text_data(3 << 20)), folder("f/")});
    UnzRun run = run_into_out().go();
    ASSERT_EQ(run.rc, DZ_OK);
    int entries = 0, data = 0;
    for (const auto& p : run.progress) {
        if (p.entry_number == 0) continue; // while the archive is read, with workers
        (p.kind == DZ_PROGRESS_ENTRY ? entries : data)++;
        EXPECT_EQ(p.entry_count, 3u);
        EXPECT_EQ(p.all_total, 1u + (3 << 20));
        EXPECT_LE(p.entry_done, p.entry_total);
    }
    EXPECT_EQ(entries, 3);
    // One worker reports each MiB as it writes it; several report each MiB too, though by then the
    // worker may be a MiB further.
    EXPECT_GE(data, engine_workers() == 1 ? 3 : 1);
}

TEST_F(ExtractionTest, StopsAtAProgressPointKeepingTheOldFile) {
    make_archive(archive(), {file("first", "1"), file("big", text_data(2 << 20)), file("last", "3")});
    write_file(out() / "big", "old");
    for (bool by_abort : {false, true}) {
        UnzRun run = run_into_out();
        run.stop_when = [&](const DZ_Progress& p) {
            if (p.kind != DZ_PROGRESS_DATA) return 0;
            if (!by_abort) return 1;
            EXPECT_EQ(EngineLibrary::shared().abort(&run), DZ_OK);
            return 0;
        };
        run.go();
        EXPECT_EQ(run.rc, DZ_ERR_ABORTED);
        // Alone, the engine stops inside "big" and touches nothing after it. Workers stop at their next
        // buffer, which may come after they have put an entry in place: each file is then either what
        // stood there before or the whole new one.
        if (engine_workers() == 1) {
            EXPECT_EQ(read_file(out() / "first"), "1");
            EXPECT_EQ(read_file(out() / "big"), "old");
            EXPECT_FALSE(fs::exists(out() / "last"));
        } else {
            for (auto [name, data] :
                 {std::pair{"first", std::string("1")}, {"big", text_data(4 << 20)}, {"last", "3"}}) {
                std::string now = read_file(out() / name);
                EXPECT_TRUE(now == "<missing>" || now == data || (now == "old" && data.size() > 1)) << name;
            }
        }
        EXPECT_EQ(count_temporary_files(out()), 0);
    }
}

} // namespace
} // namespace vorn::zip::test

namespace vorn::zip::test {
namespace {

// Methods the engine cannot read fail for their entry alone. (Found by the fuzzer: libzip 1.7.3 leaks
// when it refuses such an entry itself, so the engine refuses first.)
struct MethodCase {
    const char* label;
    uint16_t flags;  // general purpose flags written into both headers of the first entry
    uint16_t method; // compression method written there
};

class UnreadableMethodTest : public testing::TestWithParam<MethodCase> {};

void put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

TEST_P(UnreadableMethodTest, FailsForThatEntryOnly) {
    TempFolder tmp;
    make_archive(tmp / "a.zip", {file("odd.txt", "odd"), file("fine.txt", "fine")});
    std::string bytes = read_file(tmp / "a.zip");
    size_t central = bytes.find("PK\x01\x02");
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    put16(bytes, 6, GetParam().flags);
    put16(bytes, 8, GetParam().method);
    put16(bytes, central + 8, GetParam().flags);
    put16(bytes, central + 10, GetParam().method);
    write_file(tmp / "a.zip", bytes);

    UnzRun run;
    run.archive = tmp / "a.zip";
    run.base_dir = tmp.path().string();
    run.passwords = {"pw"};
    run.go();
    EXPECT_EQ(run.rc, DZ_ENTRIES_FAILED);
    EXPECT_EQ(run.problem_code("odd.txt"), DZ_ENTRY_UNSUPPORTED);
    EXPECT_EQ(read_file(tmp / "fine.txt"), "fine");
    EXPECT_FALSE(std::filesystem::exists(tmp / "odd.txt"));
}

INSTANTIATE_TEST_SUITE_P(Methods, UnreadableMethodTest,
                         testing::Values(MethodCase{"ppmd_compression", 0, 98},
                                         MethodCase{"strong_encryption", 0x41, 8}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vorn::zip::test
