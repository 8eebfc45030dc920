#pragma once
// An archive opened read-only for extraction. The file is read through a stdio stream with a large
// buffer of our own, since libzip reads the entries' data a few KiB at a time. Beside libzip's view,
// the archive keeps its own reading of the central directory, checked against libzip's, which knows
// where each entry's data lies.
#include "central_directory.h"
#include "unique_fd.h"
#include "zip_handles.h"

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vorn::zip {

class Archive {
public:
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens the file, which must be a regular one (a FIFO or a device is refused without blocking),
    // reads its central directory and refuses an archive whose entries share their data. Returns 0,
    // or a DZ_ERR_* code with detail set.
    int32_t open(const char* file_name, std::string& detail);
    zip_t* get() const { return zip_.get(); }

    // The open archive file, for positioned reads (pread) from any thread while the archive is open.
    int fd() const { return fd_.get(); }
    uint64_t file_size() const { return file_size_; }
    // The central directory, entries in libzip's index order, each with its data_offset.
    const CentralDirectory& directory() const { return directory_; }

    // Closes the file and gives back the memory of both directory readings.
    void close();

private:
    int32_t check_directory(std::string& detail);

    // The stream's buffer, declared first so that it outlives the stream, which libzip closes.
    std::unique_ptr<char[]> buffer_;
    ZipHandle zip_;
    UniqueFd fd_;
    uint64_t file_size_ = 0;
    CentralDirectory directory_;
};

// The whole-extraction result for a libzip error code of zip_open.
int32_t result_for_open_error(int zip_error);

} // namespace vorn::zip
