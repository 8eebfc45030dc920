#pragma once
// A file being extracted: written under a temporary name in its target folder and renamed over the
// target only once it is complete, so a failure never leaves a half-written file where a good one
// stood. Until commit() succeeds, destruction removes the temporary file.
#include "unique_fd.h"

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vorn::zip {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(OutputFile&&) = delete;
    ~OutputFile() { discard(); }

    // Creates the temporary file in folder_fd; false with error_text set on failure.
    bool create(int folder_fd, std::string leaf, std::string& error_text);
    // Writes all of data; false with error_text set on failure (the file is then discarded).
    bool write(const void* data, size_t size, std::string& error_text);
    // Sets the mode (when given) and the modification time (when given), closes the file and renames it
    // over leaf, replacing whatever stands there (a link included, which is not followed).
    bool commit(std::optional<mode_t> mode, std::optional<time_t> mtime, std::string& error_text);
    // Removes the temporary file; nothing when there is none.
    void discard();

private:
    int folder_fd_ = -1;
    std::string leaf_;
    std::string temp_name_;
    UniqueFd fd_;
};

} // namespace vorn::zip
