#pragma once
// A file being extracted. It is written as an unnamed file in its target folder (O_TMPFILE, mode 0600)
// and given a name only once it is complete: linked to a temporary name, its final mode set, then
// renamed over the target. A kill at any moment before that leaves nothing with a name, and the old
// file stands until the rename. Where the file system has no unnamed files, the file is written under
// a temporary name created 0600 instead; remove_leftover_files() clears what a killed extraction left
// of those. Until commit() succeeds, destruction discards the file.
//
// One OutputFile is used by one thread at a time; several may write into the same folder at once.
#include "unique_fd.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vorn::zip {

class OutputFile {
public:
    OutputFile();
    OutputFile(OutputFile&&) = delete;
    ~OutputFile();

    // Creates the file in folder_fd, which must stay open until commit() or discard(); false with
    // error_text set on failure.
    bool create(int folder_fd, std::string leaf, std::string& error_text);
    // Writes all of data; false with error_text set on failure (the file is then discarded).
    bool write(const void* data, size_t size, std::string& error_text);
    // Sets the modification time (when given), names the file, sets the mode (when given, else the
    // one a new file gets in that folder under the umask), closes it and renames it over leaf, replacing
    // whatever stands there (a link included, which is not followed).
    bool commit(std::optional<mode_t> mode, std::optional<time_t> mtime, std::string& error_text);
    // Drops the file; nothing when there is none.
    void discard();

private:
    bool link_temporary_name(std::string& error_text);
    bool wants_write_behind();
    void stop_write_behind();

    class WriteBehind;

    int folder_fd_ = -1;
    std::string leaf_;
    std::string temp_name_; // the name the file carries now; empty while it has none
    UniqueFd fd_;
    mode_t natural_mode_ = 0600;                // what the file gets when commit() is given no mode
    std::optional<bool> write_behind_wanted_;   // decided once the file has grown large
    off_t written_ = 0, handed_ = 0;            // bytes written, and of those handed to the write-out
    std::unique_ptr<WriteBehind> write_behind_; // started once a replacing file has grown large
};

// True for the engine's own temporary names: ".dz", 16 lowercase hex digits, ".tmp".
bool is_temporary_name(const char* name);

// Removes the temporary files of earlier, interrupted extractions in folder_fd: regular files with a
// temporary name, owned by this user, that no running extraction holds. Returns how many it removed.
int remove_leftover_files(int folder_fd);

} // namespace vorn::zip
