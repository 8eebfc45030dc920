#include "extraction.h"

#include "abort_registry.h"
#include "archive.h"
#include "entry_attributes.h"
#include "entry_name.h"
#include "entry_reader.h"
#include "free_space.h"
#include "output_file.h"
#include "pattern_matcher.h"
#include "target_tree.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vorn::zip {

namespace {

constexpr size_t kDataBufferSize = 512 * 1024;
constexpr uint64_t kProgressStep = 1024 * 1024;
constexpr size_t kPasswordSize = 256;

// Copies a caller's struct that may be shorter (older) than ours; missing fields stay zero.
template <typename T> T read_sized(const T* given) {
    T copy{};
    std::memcpy(&copy, given, std::min<size_t>(given->size, sizeof(T)));
    return copy;
}

bool is_password_problem(int32_t code) {
    // With traditional encryption a wrong password passes its one-byte check once in 256 times and
    // only the CRC finds it out; with AES the same holds for the authentication code.
    return code == DZ_ENTRY_WRONG_PASSWORD || code == DZ_ENTRY_CHECK_FAILED || code == DZ_ENTRY_BAD_DATA;
}

// A folder by its identity; of this file's own type, so that the set of them stays hidden in the
// library like everything else.
struct FolderId {
    dev_t dev;
    ino_t ino;
    auto operator<=>(const FolderId&) const = default;
};

struct Outcome {
    int32_t code = 0; // 0, a DZ_ENTRY_* reason, DZ_ERR_ABORTED or DZ_ERR_NO_MEMORY
    std::string text;
};

class Extraction {
public:
    Extraction(const DZ_UnzRequest& request, DZ_UnzResult& result)
        : request_(request), result_(result), abort_(request.context), buffer_(kDataBufferSize) {}

    ~Extraction() { OPENSSL_cleanse(known_password_.data(), known_password_.size()); }

    int32_t run();

private:
    int32_t fail_whole(int32_t code, std::string detail);
    bool report_progress(int32_t kind);
    void sweep_folder(int folder_fd);
    void report_problem(int32_t code, const std::string& text);
    std::optional<EntryPath> target_path(const zip_stat_t& stat, const EntryAttributes& attrs) const;
    std::vector<PlannedFile> planned_files(const std::vector<zip_uint64_t>& selected) const;
    Outcome extract_entry(zip_uint64_t index);
    Outcome extract_file(zip_uint64_t index, const zip_stat_t& stat, int folder_fd, const std::string& leaf,
                         const EntryAttributes& attrs);
    Outcome write_file(zip_uint64_t index, const zip_stat_t& stat, const char* password, int folder_fd,
                       const std::string& leaf, const EntryAttributes& attrs);

    const DZ_UnzRequest& request_;
    DZ_UnzResult& result_;
    AbortToken abort_;
    Archive archive_;
    std::optional<TargetTree> tree_;
    std::vector<uint8_t> buffer_;
    std::string known_password_;
    bool passwords_cancelled_ = false;
    std::set<FolderId> swept_folders_;
    std::vector<std::string> swept_path_{"/"}; // the folders of the last file, none yet

    // Progress state.
    std::string name_;
    uint64_t entry_number_ = 0, entry_count_ = 0, entry_done_ = 0, entry_total_ = 0, all_done_ = 0,
             all_total_ = 0;
};

int32_t Extraction::fail_whole(int32_t code, std::string detail) {
    std::snprintf(result_.detail, sizeof result_.detail, "%s", detail.c_str());
    return code;
}

bool Extraction::report_progress(int32_t kind) {
    if (request_.progress) {
        DZ_Progress p{};
        p.size = sizeof p;
        p.kind = kind;
        p.name = name_.c_str();
        p.entry_number = entry_number_;
        p.entry_count = entry_count_;
        p.entry_done = entry_done_;
        p.entry_total = entry_total_;
        p.all_done = all_done_;
        p.all_total = all_total_;
        if (request_.progress(request_.context, &p) != 0) abort_.request();
    }
    return !abort_.requested();
}

// Clears what an interrupted extraction left in a folder, once per folder, before the first file of
// this extraction goes into it.
void Extraction::sweep_folder(int folder_fd) {
    struct stat st;
    if (::fstat(folder_fd, &st) != 0 || !swept_folders_.insert({st.st_dev, st.st_ino}).second) return;
    remove_leftover_files(folder_fd);
}

void Extraction::report_problem(int32_t code, const std::string& text) {
    if (code == DZ_ENTRY_EXISTS)
        ++result_.skipped;
    else
        ++result_.failed;
    if (!request_.problem) return;
    DZ_Problem problem{};
    problem.size = sizeof problem;
    problem.code = code;
    problem.name = name_.c_str();
    problem.text = text.c_str();
    request_.problem(request_.context, &problem);
}

int32_t Extraction::run() {
    if (request_.archive == nullptr || request_.archive[0] == '\0')
        return fail_whole(DZ_ERR_ARGS, "no archive name");
    if (request_.options & (DZ_UNZ_FRESHEN | DZ_UNZ_UPDATE | DZ_UNZ_TEST))
        return fail_whole(DZ_ERR_UNSUPPORTED, "freshen, update and test are not supported");
    if (request_.pattern_count > 0 && request_.patterns == nullptr)
        return fail_whole(DZ_ERR_ARGS, "no patterns");

    std::string detail;
    if (int32_t rc = archive_.open(request_.archive, detail); rc != 0) return fail_whole(rc, detail);

    const char* base = request_.base_dir && request_.base_dir[0] ? request_.base_dir : ".";
    int base_fd = ::open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base_fd < 0) return fail_whole(DZ_ERR_BASE_DIR, std::string(base) + ": " + std::strerror(errno));
    tree_.emplace(UniqueFd(base_fd));

    std::vector<std::string> patterns;
    for (size_t i = 0; i < request_.pattern_count; ++i)
        if (request_.patterns[i]) patterns.emplace_back(request_.patterns[i]);
    PatternMatcher matcher(std::move(patterns));

    zip_t* za = archive_.get();
    zip_int64_t count = zip_get_num_entries(za, 0);
    result_.entries = uint64_t(std::max<zip_int64_t>(count, 0));
    std::vector<zip_uint64_t> selected;
    for (zip_uint64_t i = 0; i < result_.entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !matcher.matches(st.name)) continue;
        selected.push_back(i);
        if (st.valid & ZIP_STAT_SIZE) all_total_ += st.size;
    }
    result_.selected = entry_count_ = selected.size();

    if (int32_t rc = check_free_space(tree_->base_fd(), planned_files(selected),
                                      request_.options & DZ_UNZ_OVERWRITE, detail);
        rc != 0)
        return fail_whole(rc, detail);

    for (zip_uint64_t index : selected) {
        ++entry_number_;
        Outcome outcome = extract_entry(index);
        if (outcome.code == DZ_ERR_ABORTED) return fail_whole(DZ_ERR_ABORTED, "stopped at \"" + name_ + "\"");
        if (outcome.code == DZ_ERR_NO_MEMORY) return fail_whole(DZ_ERR_NO_MEMORY, outcome.text);
        if (outcome.code == 0)
            ++result_.extracted;
        else
            report_problem(outcome.code, outcome.text);
    }
    return result_.failed > 0 ? DZ_ENTRIES_FAILED : DZ_OK;
}

// Where an entry goes below the base folder; nothing for an unsafe name. Without stored folder names,
// every file goes to the base folder itself.
std::optional<EntryPath> Extraction::target_path(const zip_stat_t& stat, const EntryAttributes& attrs) const {
    std::optional<EntryPath> path = parse_entry_name(stat.name);
    if (!path) return path;
    uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    if (attrs.is_unix_folder && size == 0 && !path->is_folder) {
        path->folders.push_back(std::move(path->leaf));
        path->leaf.clear();
        path->is_folder = true;
    }
    if (!(request_.options & DZ_UNZ_DIR_NAMES) && !path->is_folder) path->folders.clear();
    return path;
}

// The files the selected entries will write, for the check of free space.
std::vector<PlannedFile> Extraction::planned_files(const std::vector<zip_uint64_t>& selected) const {
    std::vector<PlannedFile> files;
    for (zip_uint64_t index : selected) {
        zip_stat_t stat;
        if (zip_stat_index(archive_.get(), index, 0, &stat) != 0) continue;
        EntryAttributes attrs = read_entry_attributes(archive_.get(), index, stat);
        std::optional<EntryPath> path = target_path(stat, attrs);
        if (!path || path->is_folder) continue;
        files.push_back(
            {std::move(path->folders), std::move(path->leaf), (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
    }
    return files;
}

Outcome Extraction::extract_entry(zip_uint64_t index) {
    zip_t* za = archive_.get();
    zip_stat_t stat;
    if (zip_stat_index(za, index, 0, &stat) != 0) return {DZ_ENTRY_READ, zip_strerror(za)};
    name_ = stat.name;
    entry_done_ = 0;
    entry_total_ = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    if (!report_progress(DZ_PROGRESS_ENTRY)) return {DZ_ERR_ABORTED, {}};

    EntryAttributes attrs = read_entry_attributes(za, index, stat);
    std::optional<EntryPath> path = target_path(stat, attrs);
    if (!path) return {DZ_ENTRY_UNSAFE_NAME, "refused: the name would lead outside the target folder"};
    if (path->is_folder && !(request_.options & DZ_UNZ_DIR_NAMES))
        return {}; // nothing to make: every file goes to the base folder

    std::string error;
    int folder_fd = tree_->open_folder(path->folders, error);
    if (folder_fd < 0) return {DZ_ENTRY_BAD_PATH, error};
    if (path->is_folder) return {};
    if (path->folders != swept_path_) { // files of one folder tend to follow each other
        sweep_folder(folder_fd);
        swept_path_ = path->folders;
    }
    return extract_file(index, stat, folder_fd, path->leaf, attrs);
}

Outcome Extraction::extract_file(zip_uint64_t index, const zip_stat_t& stat, int folder_fd,
                                 const std::string& leaf, const EntryAttributes& attrs) {
    if (!(request_.options & DZ_UNZ_OVERWRITE)) {
        struct stat existing;
        if (::fstatat(folder_fd, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
            return {DZ_ENTRY_EXISTS, "the file exists"};
    }
    bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    if (!encrypted) return write_file(index, stat, nullptr, folder_fd, leaf, attrs);

    Outcome last{DZ_ENTRY_NO_PASSWORD, "a password is needed"};
    if (!known_password_.empty()) {
        last = write_file(index, stat, known_password_.c_str(), folder_fd, leaf, attrs);
        if (!is_password_problem(last.code)) return last;
    }
    if (!request_.password || passwords_cancelled_) return last;

    uint32_t tries = std::max<uint32_t>(request_.password_tries, 1);
    std::vector<char> password(kPasswordSize);
    for (uint32_t attempt = 1; attempt <= tries; ++attempt) {
        std::fill(password.begin(), password.end(), '\0');
        int answer =
            request_.password(request_.context, name_.c_str(), attempt, password.data(), password.size());
        password.back() = '\0';
        if (answer != DZ_PASSWORD_GIVEN) {
            if (answer == DZ_PASSWORD_CANCEL_ALL) passwords_cancelled_ = true;
            OPENSSL_cleanse(password.data(), password.size());
            return {DZ_ENTRY_NO_PASSWORD, "no password given"};
        }
        if (abort_.requested()) {
            OPENSSL_cleanse(password.data(), password.size());
            return {DZ_ERR_ABORTED, {}};
        }
        last = write_file(index, stat, password.data(), folder_fd, leaf, attrs);
        if (last.code == 0) {
            OPENSSL_cleanse(known_password_.data(), known_password_.size());
            known_password_ = password.data();
        }
        if (!is_password_problem(last.code)) break;
    }
    OPENSSL_cleanse(password.data(), password.size());
    return last;
}

Outcome Extraction::write_file(zip_uint64_t index, const zip_stat_t& stat, const char* password,
                               int folder_fd, const std::string& leaf, const EntryAttributes& attrs) {
    EntryReader reader(archive_.get());
    if (int32_t rc = reader.open(index, stat, password); rc != 0) return {rc, reader.text()};

    OutputFile out;
    std::string error;
    if (!out.create(folder_fd, leaf, error)) return {DZ_ENTRY_WRITE, error};

    uint64_t written = 0, reported = 0;
    for (;;) {
        int64_t n = reader.read(buffer_.data(), buffer_.size());
        if (n < 0) {
            all_done_ -= written;
            return {reader.code(), reader.text()};
        }
        if (n == 0) break;
        if (!out.write(buffer_.data(), size_t(n), error)) {
            all_done_ -= written;
            return {DZ_ENTRY_WRITE, error};
        }
        written += uint64_t(n);
        all_done_ += uint64_t(n);
        entry_done_ = written;
        if (written - reported >= kProgressStep) {
            reported = written;
            if (!report_progress(DZ_PROGRESS_DATA)) {
                all_done_ -= written;
                return {DZ_ERR_ABORTED, {}};
            }
        }
    }
    if (!out.commit(attrs.mode, attrs.mtime, error)) {
        all_done_ -= written;
        return {DZ_ENTRY_WRITE, error};
    }
    result_.bytes_written = all_done_;
    return {};
}

} // namespace

int32_t extract(const DZ_UnzRequest* given_request, DZ_UnzResult* given_result) {
    DZ_UnzResult result{};
    result.size = sizeof result;
    int32_t rc;
    if (given_result && given_result->size < sizeof(uint32_t)) return DZ_ERR_ARGS;
    if (given_request == nullptr || given_request->size < offsetof(DZ_UnzRequest, base_dir)) {
        std::snprintf(result.detail, sizeof result.detail, "no request, or its size is too small");
        rc = DZ_ERR_ARGS;
    } else {
        DZ_UnzRequest request = read_sized(given_request);
        try {
            Extraction extraction(request, result);
            rc = extraction.run();
        } catch (const std::bad_alloc&) {
            std::snprintf(result.detail, sizeof result.detail, "out of memory");
            rc = DZ_ERR_NO_MEMORY;
        }
    }
    if (given_result) {
        uint32_t size = std::min<uint32_t>(given_result->size, sizeof result);
        result.size = given_result->size;
        std::memcpy(given_result, &result, size);
    }
    return rc;
}

} // namespace vorn::zip
