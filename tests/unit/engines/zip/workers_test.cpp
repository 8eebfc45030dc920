// The engine with one worker and with sixteen: the same archive, full of the cases where order
// matters, must give the same tree (bytes, modes, times), the same counts and the same problems in
// the same order.
#include "archive_maker.h"
#include "engine_library.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace vorn::zip::test {
namespace {

namespace fs = std::filesystem;

// Sets VORN_ZIP_WORKERS for the scope, putting back what was there.
class WorkerCount {
public:
    explicit WorkerCount(const char* value) {
        // The text is copied into old_ before setenv runs, because the pointer getenv returns may
        // no longer be valid once the variable changes.
        if (const char* old = std::getenv("VORN_ZIP_WORKERS")) old_ = old;
        ::setenv("VORN_ZIP_WORKERS", value, 1);
    }
    ~WorkerCount() {
        // Empty means there was nothing to put back, so the variable is removed rather than set to
        // empty text.
        if (old_.empty())
            ::unsetenv("VORN_ZIP_WORKERS");
        else
            ::setenv("VORN_ZIP_WORKERS", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// Everything below folder: kind, bytes (or link text), permission bits and modification time.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keys are paths relative to folder, so trees made in two different folders can be compared
    // entry by entry.
    std::map<std::string, std::string> tree;
    // The iterator does not follow links to folders by default, so a link such as link -> docs
    // appears once, as itself; lstat below likewise describes the link and not its target.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
        std::string what = std::to_string(st.st_mode) + " ";
        // Only regular files contribute a time and their bytes. A folder contributes its mode
        // alone, as its time changes whenever something is made inside it and would differ between
        // runs.
        if (S_ISREG(st.st_mode))
            what += std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                    read_file(e.path());
        else if (S_ISLNK(st.st_mode))
            what += fs::read_symlink(e.path()).string();
        tree[fs::relative(e.path(), folder).string()] = what;
    }
    return tree;
}

// The list's order is part of the test: names clash as file and folder, repeat with different
// data, or differ only in case, so the result depends on which entry is settled first.
std::vector<Entry> entries_where_order_matters() {
    std::vector<Entry> entries{folder("docs/"),
                               file("dup.txt", "first"),
                               file("x", "a file, then a folder's name"),
                               file("x/y", "under a file"),
                               folder("z/"),
                               file("z", "a folder's name"),
                               file("../evil", "outside"),
                               symlink("link", "docs"),
                               file("Case.txt", "upper")};
    // Spreads 300 files over 21 folders with changing size, mode, method and time. For i = 100
    // this gives f2/g1/n100 with 13100 random bytes, mode 0755, stored, year 2010, second 20.
    // Seconds stay even because a zip's DOS time counts in steps of two.
    for (int i = 0; i < 300; ++i) {
        Entry e = file("f" + std::to_string(i % 7) + "/g" + std::to_string(i % 3) + "/n" + std::to_string(i),
                       i % 2 ? text_data(size_t(i) * 997) : random_data(size_t(i) * 131, uint32_t(i)));
        e.unix_mode = i % 3 == 0 ? 0600 : i % 3 == 1 ? 0755 : 0;
        e.stored = i % 5 == 0;
        e.year = 1990 + i % 40;
        e.second = (i % 30) * 2;
        entries.push_back(e);
        // Placed between many other entries, so the equal names lie far apart in the archive and
        // may be in work at the same time.
        if (i == 100) entries.push_back(file("dup.txt", "second"));
        // i = 1 already made f1/g1/n1, so this is a second entry for the same path.
        if (i == 150) entries.push_back(file("f1/g1/n1", "the same name again, later"));
    }
    entries.push_back(file("big.txt", text_data(3 << 20)));
    // The later of two equal names wins even when the earlier takes far longer to write.
    entries.push_back(file("late.txt", text_data(6 << 20)));
    entries.push_back(file("LATE.txt", "same name where case is ignored"));
    entries.push_back(file("late.txt", "small, and last"));
    // Must be stored: only uncompressed data keeps the marker readable in the archive, where the
    // test looks for it to damage it.
    Entry bad = file("bad.bin", "BROKEN-MARKER-" + random_data(5000, 9));
    bad.stored = true;
    entries.push_back(bad);
    entries.push_back(file("case.txt", "lower"));
    entries.push_back(file("dup.txt", "third"));
    entries.push_back(file("x/z", "again under the file"));
    return entries;
}

struct Outcome {
    int32_t rc;
    DZ_UnzResult result;
    std::vector<Problem> problems;
    std::vector<std::string> prompts;
    std::map<std::string, std::string> tree;
};

class WorkersTest : public testing::TestWithParam<uint32_t> {};

TEST_P(WorkersTest, OneAndSixteenMakeTheSameTree) {
    TempFolder tmp;
    fs::path archive = tmp / "a.zip";
    make_archive(archive, entries_where_order_matters());
    // The new text is as long as the old, so sizes and offsets in the archive still hold; only the
    // data stops matching its recorded checksum.
    ASSERT_EQ(patch_bytes(archive, "BROKEN-MARKER-", "BROKEN-MARKEX-"), 1);
    // An encrypted entry in the middle of the plain ones: read on the calling thread, in its turn.
    write_file(tmp / "src" / "secret.txt", text_data(200000));
    // The cd comes first so that the entry is named secret.txt, without a folder.
    ASSERT_EQ(run_shell("cd '" + (tmp / "src").string() + "' && zip -q -P s3cret ../a.zip secret.txt"), 0);

    // Builds the same starting tree in a folder of its own for each worker count, so neither run
    // sees what the other wrote.
    auto extract = [&](const char* workers, const std::string& name) {
        fs::path out = tmp / name;
        // An older tree: files to replace or keep, and one folder where a file goes.
        write_file(out / "dup.txt", "old");
        // This is the path of entry i = 2 when folder names are kept; without them the entry goes
        // elsewhere and this file stays.
        write_file(out / "f2/g2/n2", "old");
        write_file(out / "bad.bin", "old and kept");
        // A file cannot take the place of this folder, so big.txt ends as a problem in both runs.
        fs::create_directories(out / "big.txt" / "in the way");
        // Files that are kept show up in the snapshot with their times. A fixed time makes them
        // equal in both trees, where the moment of writing would not be.
        for (const char* kept : {"dup.txt", "f2/g2/n2", "bad.bin"})
            fs::last_write_time(out / kept, fs::file_time_type(std::chrono::seconds(1600000000)));
        WorkerCount count(workers);
        UnzRun run;
        run.archive = archive;
        run.base_dir = out.string();
        run.options = GetParam();
        // The first answer fails on purpose, so the run has to ask again before secret.txt can be
        // read.
        run.passwords = {"wrong", "s3cret"};
        run.password_tries = 2;
        run.go();
        // Holds although some entries fail midway: their partly written files must be gone too.
        EXPECT_EQ(count_temporary_files(out), 0);
        return Outcome{run.rc, run.result, run.problems, run.password_prompts, snapshot(out)};
    };
    Outcome one = extract("1", "one"), sixteen = extract("16", "sixteen");

    EXPECT_EQ(one.rc, DZ_ENTRIES_FAILED);
    EXPECT_EQ(sixteen.rc, one.rc);
    EXPECT_EQ(sixteen.result.selected, one.result.selected);
    EXPECT_EQ(sixteen.result.extracted, one.result.extracted);
    EXPECT_EQ(sixteen.result.failed, one.result.failed);
    EXPECT_EQ(sixteen.result.skipped, one.result.skipped);
    EXPECT_EQ(sixteen.result.bytes_written, one.result.bytes_written);
    EXPECT_EQ(sixteen.prompts, one.prompts);
    // Stops here if the sizes differ, since the loop indexes both lists by the length of one.
    ASSERT_EQ(sixteen.problems.size(), one.problems.size());
    for (size_t i = 0; i < one.problems.size(); ++i) {
        EXPECT_EQ(sixteen.problems[i].name, one.problems[i].name) << i;
        EXPECT_EQ(sixteen.problems[i].code, one.problems[i].code) << one.problems[i].name;
        EXPECT_EQ(sixteen.problems[i].text, one.problems[i].text) << one.problems[i].name;
    }
    // Compared as a plain bool so that a failure does not print megabytes of file contents; the
    // loop after it names the paths that differ. A path found only with sixteen workers is
    // reported by this line alone.
    EXPECT_TRUE(sixteen.tree == one.tree);
    for (const auto& [name, what] : one.tree) {
        auto it = sixteen.tree.find(name);
        if (it == sixteen.tree.end())
            ADD_FAILURE() << name << " only with one worker";
        else if (it->second != what)
            ADD_FAILURE() << name << " differs";
    }

    // The cases themselves, as one worker settles them.
    auto has_problem = [&](const std::string& name, int32_t code) {
        // The first problem with the name decides, even if later entries of the same name have
        // problems of their own.
        for (const Problem& p : one.problems)
            if (p.name == name) return p.code == code;
        return false;
    };
    // Without overwriting, whatever stands in an entry's place makes it a skip before its data is read.
    bool overwrite = GetParam() & DZ_UNZ_OVERWRITE;
    // Only with folder names does x/y need the file x to be a folder, and does z/ leave a folder
    // where the file z should go.
    if (GetParam() & DZ_UNZ_DIR_NAMES) {
        EXPECT_TRUE(has_problem("x/y", DZ_ENTRY_BAD_PATH));
        EXPECT_TRUE(has_problem("z", overwrite ? DZ_ENTRY_WRITE : DZ_ENTRY_EXISTS));
    }
    EXPECT_TRUE(has_problem("../evil", DZ_ENTRY_UNSAFE_NAME));
    EXPECT_TRUE(has_problem("bad.bin", overwrite ? DZ_ENTRY_CHECK_FAILED : DZ_ENTRY_EXISTS));
    EXPECT_TRUE(has_problem("big.txt", overwrite ? DZ_ENTRY_WRITE : DZ_ENTRY_EXISTS));
    if (GetParam() & DZ_UNZ_OVERWRITE) {
        // A snapshot text starts with mode and time and ends with the file's bytes, so the last 5
        // characters are compared with "third"; the next check takes 15 in the same way.
        EXPECT_EQ(one.tree.at("dup.txt").substr(one.tree.at("dup.txt").size() - 5), "third");
        EXPECT_EQ(one.tree.at("late.txt").substr(one.tree.at("late.txt").size() - 15), "small, and last");
        EXPECT_NE(one.tree.at("secret.txt").find(text_data(200000)), std::string::npos);
        // One prompt for the wrong password and one for the right one.
        EXPECT_EQ(one.prompts.size(), 2u);
    } else {
        EXPECT_EQ(one.tree.at("dup.txt").substr(one.tree.at("dup.txt").size() - 3), "old");
        EXPECT_TRUE(has_problem("dup.txt", DZ_ENTRY_EXISTS));
    }
}

// The cast gives the lone flag the parameter's type. The names read folders_overwrite,
// folders_keep and flat_overwrite.
INSTANTIATE_TEST_SUITE_P(Options, WorkersTest,
                         testing::Values(DZ_UNZ_DIR_NAMES | DZ_UNZ_OVERWRITE, DZ_UNZ_DIR_NAMES,
                                         uint32_t(DZ_UNZ_OVERWRITE)),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return std::string(info.param & DZ_UNZ_DIR_NAMES ? "folders" : "flat") +
                                    (info.param & DZ_UNZ_OVERWRITE ? "_overwrite" : "_keep");
                         });

} // namespace
} // namespace vorn::zip::test
