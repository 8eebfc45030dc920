#include "extraction.h"

#include "abort_registry.h"
#include "archive.h"
#include "direct_reader.h"
#include "entry_attributes.h"
#include "entry_name.h"
#include "entry_reader.h"
#include "free_space.h"
#include "output_file.h"
#include "pattern_matcher.h"
#include "target_tree.h"
#include "worker_pool.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn::zip {

namespace {

constexpr size_t kDataBufferSize = 512 * 1024;
constexpr uint64_t kProgressStep = 1024 * 1024;
constexpr size_t kPasswordSize = 256;
constexpr unsigned kMaxWorkers = 16;
// Entries handed out but not yet reported, per worker: enough to keep every worker busy while the
// calling thread reports, few enough that the open temporary files stay few.
constexpr size_t kJobsPerWorker = 32;
constexpr size_t kMaxJobs = 512;
// Small entries go to the workers in batches: a wake-up costs more than writing a tiny file, and
// workers busy in one folder at once wait on its lock for every name they make.
constexpr size_t kBatchEntries = 32;
constexpr uint64_t kBatchBytes = 1024 * 1024;
// Folders the calling thread keeps open for the jobs (each job shares its folder's descriptor).
constexpr size_t kFolderCacheSize = 256;
// The calling thread reports progress at least this often while the workers run.
constexpr auto kProgressInterval = std::chrono::milliseconds(20);
constexpr auto kCallbackPause =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(1));

// Workers: VORN_ZIP_WORKERS when set (1 to 16), else one per core, at most 16.
unsigned worker_count() {
    if (const char* env = std::getenv("VORN_ZIP_WORKERS"); env && *env) {
        long n = std::strtol(env, nullptr, 10);
        if (n >= 1) return unsigned(std::min<long>(n, kMaxWorkers));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
}

// Entries handed out at once to that many workers.
size_t window_for(unsigned workers) {
    return std::min(size_t(workers) * kJobsPerWorker, kMaxJobs);
}

// The key under which a file system may treat two names as the same: the path below the base
// folder without regard to ASCII case (a cautious stand-in for case-insensitive file systems; names
// that only look alike cost order, never correctness).
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string path_key(const std::vector<std::string>& folders, const std::string& leaf) {
    std::string key;
    for (const std::string& folder : folders)
        key += lowered(folder) + '/';
    return key + lowered(leaf);
}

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

// One selected entry between being handed out and being reported. Entries the calling thread
// settles at once (refused names, folders, skips, encrypted entries) are jobs born finished.
struct Job {
    std::string name;
    uint64_t number = 0; // among the selected entries, from 1
    uint64_t total = 0;  // uncompressed size
    // For a worker: where to read and where to write.
    EntryLocation location;
    std::shared_ptr<UniqueFd> folder;
    Job* next_in_batch = nullptr;
    std::string leaf, key;
    EntryAttributes attrs;
    bool self_commit = false; // no other entry shares the name: the worker renames it in place
    // Set by the worker before finished.
    Outcome outcome;
    OutputFile out; // a complete file waiting for its turn, when !self_commit
    bool written_out = false;
    uint64_t written = 0;
    std::atomic<uint64_t> done{0};  // bytes written so far, for progress
    std::atomic<uint64_t> acked{0}; // bytes the calling thread has reported
    std::atomic<bool> finished{false};
};

// What each worker thread keeps for itself.
struct WorkerState {
    DirectReader reader;
    // Left uninitialised, so that a worker writing small files touches only the part they use.
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[kDataBufferSize]};
};

class Extraction {
    // A callback that runs longer than kCallbackPause (a box the caller shows inside it, a file dialog)
    // halts the workers at their next buffer, as it halts the extraction with one thread; the short
    // ones, pumping messages, do not.
    struct CallbackGate {
        explicit CallbackGate(Extraction& x) : x_(x) {
            x_.callback_since_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        }
        ~CallbackGate() {
            x_.callback_since_.store(0);
            if (x_.pool_) x_.pool_->wake_workers();
        }
        Extraction& x_;
    };
    bool in_long_callback() const {
        auto since = callback_since_.load();
        return since != 0 &&
               std::chrono::steady_clock::now().time_since_epoch().count() - since > kCallbackPause.count();
    }

public:
    Extraction(const DZ_UnzRequest& request, DZ_UnzResult& result)
        : request_(request), result_(result), abort_(request.context), buffer_(kDataBufferSize) {}

    ~Extraction() { OPENSSL_cleanse(known_password_.data(), known_password_.size()); }

    int32_t run();

private:
    int32_t fail_whole(int32_t code, std::string detail);
    bool report_progress(int32_t kind, const Job* about = nullptr);
    void sweep_folder(int folder_fd);
    void report_problem(int32_t code, const std::string& name, const std::string& text);
    std::optional<EntryPath> target_path(const zip_stat_t& stat, const EntryAttributes& attrs) const;
    void plan_files(const std::vector<zip_uint64_t>& selected, const PlannedFileVisitor& visit) const;
    std::optional<EntryLocation> direct_location(zip_uint64_t index, const zip_stat_t& stat) const;
    int32_t prepare(std::vector<zip_uint64_t>& selected, bool for_workers);
    int32_t prepare_pumping(std::vector<zip_uint64_t>& selected, bool for_workers);
    void release_pumping(std::vector<zip_uint64_t>& selected);
    void reporting_meanwhile(const std::function<void()>& work);
    int32_t run_serial(const std::vector<zip_uint64_t>& selected);
    int32_t run_parallel(const std::vector<zip_uint64_t>& selected, unsigned workers);
    void work(WorkerState& state, Job& job);
    void retire(Job& job);
    bool wait_and_report(size_t keep_at_most);
    void stop_and_account();
    void stop_workers(const std::string& at);
    void add_to_batch(Job* job);
    void submit_batch();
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
    std::unique_ptr<DirectReader> direct_reader_;
    std::string known_password_;
    bool passwords_cancelled_ = false;
    std::set<FolderId> swept_folders_;
    std::vector<std::string> swept_path_{"/"}; // the folders of the last file, none yet

    // Progress state.
    std::string name_;
    uint64_t entry_number_ = 0, entry_count_ = 0, entry_done_ = 0, entry_total_ = 0, all_done_ = 0,
             all_total_ = 0;

    // With workers: the jobs handed out, in archive order, and the names of the files among them.
    std::deque<std::unique_ptr<Job>> jobs_;
    std::vector<size_t> key_hashes_; // of the selected files' names, sorted
    std::unordered_multiset<std::string> pending_files_;
    std::unordered_map<std::string, std::shared_ptr<UniqueFd>> folder_cache_;
    Job* batch_first_ = nullptr;
    Job* batch_last_ = nullptr;
    size_t batch_entries_ = 0;
    uint64_t batch_bytes_ = 0;
    std::unique_ptr<WorkerPool> pool_;
    uint64_t finished_seen_ = 0;
    std::atomic<uint64_t> worker_bytes_{0};
    std::atomic<bool> stop_workers_{false};
    std::atomic<std::chrono::steady_clock::rep> callback_since_{0}; // when the running callback began
    std::mutex requests_mutex_;
    std::vector<Job*> report_requests_; // jobs whose worker waits for a progress report
    std::string stopped_at_;
    bool stopped_ = false, stop_named_ = false, out_of_memory_ = false;
    std::string out_of_memory_text_;
    std::chrono::steady_clock::time_point last_report_;
};

int32_t Extraction::fail_whole(int32_t code, std::string detail) {
    std::snprintf(result_.detail, sizeof result_.detail, "%s", detail.c_str());
    return code;
}

bool Extraction::report_progress(int32_t kind, const Job* about) {
    last_report_ = std::chrono::steady_clock::now();
    if (request_.progress) {
        DZ_Progress p{};
        p.size = sizeof p;
        p.kind = kind;
        p.name = about ? about->name.c_str() : name_.c_str();
        p.entry_number = about ? about->number : entry_number_;
        p.entry_count = entry_count_;
        p.entry_done = about ? about->done.load(std::memory_order_relaxed) : entry_done_;
        p.entry_total = about ? about->total : entry_total_;
        p.all_done = all_done_ + worker_bytes_.load(std::memory_order_relaxed);
        p.all_total = all_total_;
        CallbackGate gate(*this);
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

void Extraction::report_problem(int32_t code, const std::string& name, const std::string& text) {
    if (code == DZ_ENTRY_EXISTS)
        ++result_.skipped;
    else
        ++result_.failed;
    if (!request_.problem) return;
    DZ_Problem problem{};
    problem.size = sizeof problem;
    problem.code = code;
    problem.name = name.c_str();
    problem.text = text.c_str();
    CallbackGate gate(*this);
    request_.problem(request_.context, &problem);
}

int32_t Extraction::run() {
    if (request_.archive == nullptr || request_.archive[0] == '\0')
        return fail_whole(DZ_ERR_ARGS, "no archive name");
    if (request_.options & (DZ_UNZ_FRESHEN | DZ_UNZ_UPDATE | DZ_UNZ_TEST))
        return fail_whole(DZ_ERR_UNSUPPORTED, "freshen, update and test are not supported");
    if (request_.pattern_count > 0 && request_.patterns == nullptr)
        return fail_whole(DZ_ERR_ARGS, "no patterns");

    unsigned workers = worker_count();
    std::vector<zip_uint64_t> selected;
    int32_t rc = workers > 1 ? prepare_pumping(selected, true) : prepare(selected, false);
    if (rc == 0)
        rc = workers > 1 && !selected.empty() ? run_parallel(selected, workers) : run_serial(selected);
    if (workers > 1) release_pumping(selected);
    return rc;
}

// Everything before the first entry: the archive and its directories read and checked, the entries
// selected, the free space judged; with workers, also which names the entries share. Returns 0 or the
// result of the whole call.
int32_t Extraction::prepare(std::vector<zip_uint64_t>& selected, bool for_workers) {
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
    for (zip_uint64_t i = 0; i < result_.entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !matcher.matches(st.name)) continue;
        selected.push_back(i);
        if (st.valid & ZIP_STAT_SIZE) all_total_ += st.size;
    }
    result_.selected = entry_count_ = selected.size();

    // With workers, up to a window of entries are written before the first of them is renamed.
    size_t in_flight = for_workers ? window_for(worker_count()) : 1;
    const auto for_each_file = [&](const PlannedFileVisitor& visit) { plan_files(selected, visit); };
    if (int32_t rc = check_free_space(tree_->base_fd(), for_each_file, request_.options & DZ_UNZ_OVERWRITE,
                                      in_flight, detail);
        rc != 0)
        return fail_whole(rc, detail);

    if (for_workers) {
        // Names that occur more than once among the selected files, by a hash of their key.
        const bool dir_names = request_.options & DZ_UNZ_DIR_NAMES;
        key_hashes_.reserve(selected.size());
        for (zip_uint64_t index : selected) {
            const char* name = zip_get_name(za, index, 0);
            if (name == nullptr) continue;
            std::optional<EntryPath> path = parse_entry_name(name);
            if (!path || path->is_folder) continue;
            if (!dir_names) path->folders.clear();
            key_hashes_.push_back(std::hash<std::string>{}(path_key(path->folders, path->leaf)));
        }
        std::sort(key_hashes_.begin(), key_hashes_.end());
    }
    return 0;
}

// Runs work on a thread of its own while the calling thread reports progress every interval, as entry
// 0 of 0 (no entry is being written), so that a caller pumping its messages there stays live through
// the steps that take long for a large directory. A stop asked meanwhile is only noted.
void Extraction::reporting_meanwhile(const std::function<void()>& work) {
    struct Task {
        const std::function<void()>& work;
        std::exception_ptr error;
    } task{work, nullptr};
    // A thread of pthreads', since only a join with a time limit waits for its exit too: a thread that
    // freed much memory gives it back to the system as it exits, a few tenths of a second for a
    // million entries.
    pthread_t thread;
    if (int rc = ::pthread_create(
            &thread, nullptr,
            [](void* arg) -> void* {
                auto* t = static_cast<Task*>(arg);
                try {
                    t->work();
                } catch (...) {
                    t->error = std::current_exception();
                }
                return nullptr;
            },
            &task);
        rc != 0) {
        work(); // no thread to be had: the work is done here, without reports
        return;
    }
    for (;;) {
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(kProgressInterval).count();
        until.tv_nsec += long(interval);
        until.tv_sec += until.tv_nsec / 1000000000L;
        until.tv_nsec %= 1000000000L;
        if (::pthread_clockjoin_np(thread, nullptr, CLOCK_MONOTONIC, &until) != ETIMEDOUT) break;
        if (request_.progress) {
            DZ_Progress p{};
            p.size = sizeof p;
            p.kind = DZ_PROGRESS_DATA;
            p.name = "";
            if (request_.progress(request_.context, &p) != 0) abort_.request();
        }
    }
    last_report_ = std::chrono::steady_clock::now();
    if (task.error) std::rethrow_exception(task.error);
}

// prepare() with the progress reports of reporting_meanwhile(); a stop asked meanwhile takes effect
// once the preparation has ended.
int32_t Extraction::prepare_pumping(std::vector<zip_uint64_t>& selected, bool for_workers) {
    int32_t rc = 0;
    reporting_meanwhile([&] { rc = prepare(selected, for_workers); });
    if (rc == 0 && abort_.requested())
        return fail_whole(DZ_ERR_ABORTED, "stopped while the archive was read");
    return rc;
}

// Gives back what the extraction held for every entry (both directory readings above all, a few
// tenths of a second for a million entries) with the progress reports of reporting_meanwhile().
void Extraction::release_pumping(std::vector<zip_uint64_t>& selected) {
    reporting_meanwhile([&] {
        archive_.close();
        std::vector<zip_uint64_t>().swap(selected);
        std::vector<size_t>().swap(key_hashes_);
        pending_files_ = {};
        folder_cache_ = {};
        swept_folders_ = {};
    });
}

// The entry's place in the archive when DirectReader can read it and the directory read agrees with
// libzip's about it; else nullptr (libzip reads it, on the calling thread).
std::optional<EntryLocation> Extraction::direct_location(zip_uint64_t index, const zip_stat_t& stat) const {
    const std::vector<CentralEntry>& entries = archive_.directory().entries;
    if (index >= entries.size() || entries[index].data_offset == 0) return std::nullopt;
    EntryLocation loc = location_of(entries[index]);
    bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    if (encrypted || !DirectReader::can_read(loc)) return std::nullopt;
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if ((stat.valid & kNeeded) != kNeeded || stat.size != loc.size || stat.comp_size != loc.comp_size ||
        stat.crc != loc.crc || stat.comp_method != loc.method)
        return std::nullopt;
    return loc;
}

int32_t Extraction::run_serial(const std::vector<zip_uint64_t>& selected) {
    for (zip_uint64_t index : selected) {
        ++entry_number_;
        Outcome outcome = extract_entry(index);
        if (outcome.code == DZ_ERR_ABORTED) return fail_whole(DZ_ERR_ABORTED, "stopped at \"" + name_ + "\"");
        if (outcome.code == DZ_ERR_NO_MEMORY) return fail_whole(DZ_ERR_NO_MEMORY, outcome.text);
        if (outcome.code == 0)
            ++result_.extracted;
        else
            report_problem(outcome.code, name_, outcome.text);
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

// The files the selected entries make, in archive order, one at a time, for the check of free space.
void Extraction::plan_files(const std::vector<zip_uint64_t>& selected,
                            const PlannedFileVisitor& visit) const {
    for (zip_uint64_t index : selected) {
        zip_stat_t stat;
        if (zip_stat_index(archive_.get(), index, 0, &stat) != 0) continue;
        EntryAttributes attrs = read_entry_attributes(archive_.get(), index, stat);
        std::optional<EntryPath> path = target_path(stat, attrs);
        if (!path || path->is_folder) continue;
        visit(
            {std::move(path->folders), std::move(path->leaf), (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0});
    }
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
    std::optional<EntryLocation> location = direct_location(index, stat);
    EntryReader reader(archive_.get());
    if (location) {
        if (!direct_reader_) direct_reader_ = std::make_unique<DirectReader>();
        if (int32_t rc = direct_reader_->open(archive_.fd(), *location); rc != 0)
            return {rc, direct_reader_->text()};
    } else if (int32_t rc = reader.open(index, stat, password); rc != 0) {
        return {rc, reader.text()};
    }

    OutputFile out;
    std::string error;
    if (!out.create(folder_fd, leaf, error)) return {DZ_ENTRY_WRITE, error};

    uint64_t written = 0, reported = 0;
    for (;;) {
        int64_t n = location ? direct_reader_->read(buffer_.data(), buffer_.size())
                             : reader.read(buffer_.data(), buffer_.size());
        if (n < 0) {
            all_done_ -= written;
            if (location) return {direct_reader_->code(), direct_reader_->text()};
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

// ---- With workers ----------------------------------------------------------------------------------
//
// The calling thread walks the entries in archive order as the serial loop does: it reports each
// entry, refuses names, makes the folders and settles skips. A plain stored or deflated file becomes
// a job for a worker, which reads it with positioned reads, inflates, checks and writes it to its
// temporary file. A file whose name no other selected entry shares is renamed into place by its
// worker; the others wait, complete, and the calling thread renames them in archive order, so that the
// later of two equal names wins as before. Before an entry whose folder path runs through a file still
// being written, and before each entry libzip must read (encrypted ones, other methods), the calling
// thread lets every job end first, so each of them sees the tree the serial loop would show it.
// Outcomes are reported in archive order.

int32_t Extraction::run_parallel(const std::vector<zip_uint64_t>& selected, unsigned workers) {
    zip_t* za = archive_.get();
    const bool dir_names = request_.options & DZ_UNZ_DIR_NAMES;
    const bool overwrite = request_.options & DZ_UNZ_OVERWRITE;

    auto shared_name = [&](const std::string& key) {
        auto range = std::equal_range(key_hashes_.begin(), key_hashes_.end(), std::hash<std::string>{}(key));
        return range.second - range.first > 1;
    };

    std::vector<std::unique_ptr<WorkerState>> states;
    for (unsigned i = 0; i < workers; ++i)
        states.push_back(std::make_unique<WorkerState>());
    // The pool ends (its threads joined) before the jobs and states it works on, whatever happens.
    struct PoolEnd {
        Extraction& x;
        ~PoolEnd() {
            x.stop_workers_ = true;
            if (x.pool_) x.pool_->wake_workers();
            x.pool_.reset();
        }
    } pool_end{*this};
    pool_ = std::make_unique<WorkerPool>(workers, [this, &states](unsigned worker, void* item) {
        for (Job* job = static_cast<Job*>(item); job != nullptr;) {
            Job* next = job->next_in_batch; // the job may be retired once it is finished
            work(*states[worker], *job);
            job = next;
        }
    });
    const size_t window = window_for(workers);

    auto settled = [&](Outcome outcome) {
        auto job = std::make_unique<Job>();
        job->name = name_;
        job->number = entry_number_;
        job->total = entry_total_;
        job->outcome = std::move(outcome);
        job->finished = true;
        jobs_.push_back(std::move(job));
    };
    auto stop_here = [&] {
        stopped_ = true;
        stopped_at_ = name_;
    };

    for (zip_uint64_t index : selected) {
        // Reports what has finished; when the window is full, waits until half of it is free.
        if (jobs_.size() >= window) submit_batch();
        if (!wait_and_report(jobs_.size() >= window ? window / 2 : SIZE_MAX)) break;
        ++entry_number_;
        zip_stat_t stat;
        if (zip_stat_index(za, index, 0, &stat) != 0) {
            settled({DZ_ENTRY_READ, zip_strerror(za)});
            continue;
        }
        name_ = stat.name;
        entry_done_ = 0;
        entry_total_ = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        if (!report_progress(DZ_PROGRESS_ENTRY)) {
            stop_here();
            break;
        }

        EntryAttributes attrs = read_entry_attributes(za, index, stat);
        std::optional<EntryPath> path = target_path(stat, attrs);
        if (!path) {
            settled({DZ_ENTRY_UNSAFE_NAME, "refused: the name would lead outside the target folder"});
            continue;
        }
        if (path->is_folder && !dir_names) {
            settled({}); // nothing to make: every file goes to the base folder
            continue;
        }

        // A folder on the path that is a file still being written: let it land first, as it would
        // have in the serial loop. So too before an entry that libzip reads here.
        bool through_pending = false;
        std::string prefix;
        for (size_t i = 0; i < path->folders.size() && !through_pending && !pending_files_.empty(); ++i) {
            prefix += lowered(path->folders[i]);
            through_pending = pending_files_.count(prefix) > 0;
            prefix += '/';
        }
        std::optional<EntryLocation> location;
        if (!path->is_folder) location = direct_location(index, stat);
        if ((through_pending || (!path->is_folder && !location)) && !wait_and_report(0)) break;

        // The folders stay as they are made (the engine removes none), so an open one can be reused.
        std::string folder_key;
        for (const std::string& folder : path->folders)
            folder_key += folder + '/';
        std::shared_ptr<UniqueFd> folder;
        if (auto cached = folder_cache_.find(folder_key); cached != folder_cache_.end())
            folder = cached->second;
        int folder_fd = folder ? folder->get() : -1;
        if (!folder || !location) {
            std::string error;
            folder_fd = tree_->open_folder(path->folders, error);
            if (folder_fd < 0) {
                settled({DZ_ENTRY_BAD_PATH, error});
                continue;
            }
        }
        if (path->is_folder) {
            settled({});
            continue;
        }
        if (!folder) sweep_folder(folder_fd); // a folder in the cache has been swept
        if (!location) {
            submit_batch();
            Outcome outcome = extract_file(index, stat, folder_fd, path->leaf, attrs);
            if (outcome.code == DZ_ERR_ABORTED) {
                stop_here();
                break;
            }
            settled(std::move(outcome));
            continue;
        }

        std::string key = path_key(path->folders, path->leaf);
        bool self_commit = !shared_name(key);
        if (self_commit && !overwrite) {
            struct stat existing;
            if (::fstatat(folder_fd, path->leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                settled({DZ_ENTRY_EXISTS, "the file exists"});
                continue;
            }
        }
        if (!folder) {
            int fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                settled(
                    {DZ_ENTRY_WRITE, std::string("cannot create a temporary file: ") + std::strerror(errno)});
                continue;
            }
            folder = std::make_shared<UniqueFd>(fd);
            if (folder_cache_.size() >= kFolderCacheSize) folder_cache_.clear();
            folder_cache_.emplace(std::move(folder_key), folder);
        }
        auto job = std::make_unique<Job>();
        job->name = name_;
        job->number = entry_number_;
        job->total = entry_total_;
        job->location = *location;
        job->folder = std::move(folder);
        job->leaf = std::move(path->leaf);
        job->key = std::move(key);
        job->attrs = attrs;
        job->self_commit = self_commit;
        pending_files_.insert(job->key);
        Job* raw = job.get();
        jobs_.push_back(std::move(job));
        add_to_batch(raw);
    }
    submit_batch();
    folder_cache_.clear();
    if (!stopped_ && !out_of_memory_) wait_and_report(0);
    if (stopped_ || out_of_memory_) stop_and_account();
    if (out_of_memory_) return fail_whole(DZ_ERR_NO_MEMORY, out_of_memory_text_);
    if (stopped_) return fail_whole(DZ_ERR_ABORTED, "stopped at \"" + stopped_at_ + "\"");
    return result_.failed > 0 ? DZ_ENTRIES_FAILED : DZ_OK;
}

// On a worker thread: reads, checks and writes one entry; renames it into place when it may.
void Extraction::work(WorkerState& state, Job& job) {
    auto stopping = [&] { return stop_workers_.load(std::memory_order_relaxed) || abort_.requested(); };
    try {
        std::string error;
        if (stopping()) {
            job.outcome = {DZ_ERR_ABORTED, {}};
        } else if (int32_t rc = state.reader.open(archive_.fd(), job.location); rc != 0) {
            job.outcome = {rc, state.reader.text()};
        } else if (!job.out.create(job.folder->get(), job.leaf, error)) {
            job.outcome = {DZ_ENTRY_WRITE, error};
        } else {
            uint64_t requested = 0;
            for (;;) {
                // Each MiB is reported by the calling thread; a worker runs at most one MiB ahead of
                // the reports, and nothing moves while a callback runs.
                uint64_t done = job.written;
                if (done - requested >= kProgressStep) {
                    requested = done;
                    {
                        std::lock_guard lock(requests_mutex_);
                        report_requests_.push_back(&job);
                    }
                    pool_->poke();
                }
                auto held = [&] {
                    return !stopping() &&
                           (in_long_callback() ||
                            done - job.acked.load(std::memory_order_acquire) >= 2 * kProgressStep);
                };
                if (held()) pool_->pause_while(held);
                if (stopping()) {
                    job.outcome = {DZ_ERR_ABORTED, {}};
                    break;
                }
                int64_t n = state.reader.read(state.buffer.get(), kDataBufferSize);
                if (n < 0) {
                    job.outcome = {state.reader.code(), state.reader.text()};
                    break;
                }
                if (n == 0) {
                    job.written_out = true;
                    break;
                }
                if (!job.out.write(state.buffer.get(), size_t(n), error)) {
                    job.outcome = {DZ_ENTRY_WRITE, error};
                    break;
                }
                job.written += uint64_t(n);
                job.done.store(job.written, std::memory_order_relaxed);
                worker_bytes_.fetch_add(uint64_t(n), std::memory_order_relaxed);
            }
            if (job.written_out && job.self_commit) {
                if (stopping())
                    job.outcome = {DZ_ERR_ABORTED, {}};
                else if (!job.out.commit(job.attrs.mode, job.attrs.mtime, error))
                    job.outcome = {DZ_ENTRY_WRITE, error};
            }
            if (job.outcome.code != 0) job.out.discard();
        }
    } catch (const std::bad_alloc&) {
        job.out.discard();
        job.outcome = {DZ_ERR_NO_MEMORY, "out of memory"};
    }
    if (job.self_commit || job.outcome.code != 0) job.folder.reset();
    job.finished.store(true, std::memory_order_release);
}

// On the calling thread, in archive order: the job's last steps and its account.
void Extraction::retire(Job& job) {
    if (job.location.size >= kProgressStep) {
        // A report its worker asked for last is of no use now, and the job is about to go.
        std::lock_guard lock(requests_mutex_);
        std::erase(report_requests_, &job);
    }
    Outcome outcome = std::move(job.outcome);
    if (!job.key.empty()) {
        pending_files_.erase(pending_files_.find(job.key));
        worker_bytes_.fetch_sub(job.written, std::memory_order_relaxed);
        // A shared name lands now, in its turn, after the existence check the serial loop makes first.
        if (!job.self_commit && outcome.code != DZ_ERR_ABORTED && outcome.code != DZ_ERR_NO_MEMORY) {
            struct stat existing;
            if (stopped_) {
                outcome = {DZ_ERR_ABORTED, {}};
            } else if (!(request_.options & DZ_UNZ_OVERWRITE) &&
                       ::fstatat(job.folder->get(), job.leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                outcome = {DZ_ENTRY_EXISTS, "the file exists"};
            } else if (outcome.code == 0) {
                std::string error;
                if (!job.out.commit(job.attrs.mode, job.attrs.mtime, error))
                    outcome = {DZ_ENTRY_WRITE, error};
            }
        }
        job.out.discard();
        job.folder.reset();
    }
    if (outcome.code == DZ_ERR_ABORTED) {
        // Stopped from outside (DZ_Abort) while the workers ran, or by the stop being carried out.
        stopped_ = true;
        if (!stop_named_) stopped_at_ = job.name;
        stop_named_ = true;
        return;
    }
    if (outcome.code == DZ_ERR_NO_MEMORY) {
        if (!out_of_memory_) out_of_memory_text_ = outcome.text;
        out_of_memory_ = true;
        return;
    }
    if (outcome.code == 0) {
        ++result_.extracted;
        all_done_ += job.written;
        result_.bytes_written = all_done_;
    } else if (!stop_named_) {
        report_problem(outcome.code, job.name, outcome.text);
    }
}

// Reports the finished jobs in order until at most keep_at_most remain, reporting progress while it
// waits. False once the extraction is to stop.
bool Extraction::wait_and_report(size_t keep_at_most) {
    for (;;) {
        bool retired = false;
        while (!jobs_.empty() && jobs_.front()->finished.load(std::memory_order_acquire) && !stopped_ &&
               !out_of_memory_) {
            retire(*jobs_.front());
            jobs_.pop_front();
            retired = true;
        }
        if (stopped_ || out_of_memory_) return false;
        if (abort_.requested()) {
            stop_workers(jobs_.empty() ? name_ : jobs_.front()->name);
            return false;
        }
        // The workers that wait for their MiB to be reported, then the first unfinished entry by time.
        std::vector<Job*> requests;
        {
            std::lock_guard lock(requests_mutex_);
            requests.swap(report_requests_);
        }
        for (Job* job : requests) {
            uint64_t done = job->done.load(std::memory_order_relaxed);
            bool go_on = report_progress(DZ_PROGRESS_DATA, job);
            job->acked.store(done, std::memory_order_release);
            if (!go_on) {
                stop_workers(job->name);
                return false;
            }
        }
        if (!requests.empty()) pool_->wake_workers();
        bool due = std::chrono::steady_clock::now() - last_report_ >= kProgressInterval;
        if ((retired || (due && !jobs_.empty())) &&
            !report_progress(DZ_PROGRESS_DATA, jobs_.empty() ? nullptr : jobs_.front().get())) {
            stop_workers(jobs_.empty() ? name_ : jobs_.front()->name);
            return false;
        }
        if (jobs_.size() <= keep_at_most) return true;
        submit_batch();
        finished_seen_ = pool_->wait_for_event(finished_seen_, kProgressInterval);
    }
}

// After a stop: the workers end at their next buffer; what they finished is accounted, what they had
// in hand is discarded, the old files staying as they were.
void Extraction::add_to_batch(Job* job) {
    if (batch_last_)
        batch_last_->next_in_batch = job;
    else
        batch_first_ = job;
    batch_last_ = job;
    ++batch_entries_;
    batch_bytes_ += job->location.size;
    if (batch_entries_ >= kBatchEntries || batch_bytes_ >= kBatchBytes) submit_batch();
}

void Extraction::submit_batch() {
    if (batch_first_ == nullptr) return;
    pool_->submit(batch_first_);
    batch_first_ = batch_last_ = nullptr;
    batch_entries_ = 0;
    batch_bytes_ = 0;
}

void Extraction::stop_workers(const std::string& at) {
    stopped_ = true;
    stopped_at_ = at;
    stop_workers_ = true;
    pool_->wake_workers();
}

void Extraction::stop_and_account() {
    stop_workers_ = true;
    pool_->wake_workers();
    submit_batch(); // its jobs end at once, as stopped
    while (std::any_of(jobs_.begin(), jobs_.end(),
                       [](const auto& j) { return !j->finished.load(std::memory_order_acquire); }))
        finished_seen_ = pool_->wait_for_event(finished_seen_, kProgressInterval);
    while (!jobs_.empty()) {
        retire(*jobs_.front());
        jobs_.pop_front();
    }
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
