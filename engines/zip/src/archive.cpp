#include "archive.h"

#include "delzip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::zip {

namespace {
constexpr size_t kStreamBufferSize = 1024 * 1024;
}

int32_t result_for_open_error(int zip_error) {
    switch (zip_error) {
    case ZIP_ER_NOZIP:
        return DZ_ERR_NOT_ZIP;
    case ZIP_ER_MEMORY:
        return DZ_ERR_NO_MEMORY;
    case ZIP_ER_MULTIDISK:
        return DZ_ERR_UNSUPPORTED;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_OPNOTSUPP:
        return DZ_ERR_OPEN;
    default:
        return DZ_ERR_DAMAGED;
    }
}

void Archive::close() {
    zip_.reset(); // before the buffer its stream reads through
    buffer_.reset();
    fd_.reset();
    directory_ = CentralDirectory();
    file_size_ = 0;
}

int32_t Archive::open(const char* file_name, std::string& detail) {
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; cleared once it is known to be a
    // regular file.
    fd_.reset(::open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_) {
        detail = std::strerror(errno);
        return DZ_ERR_OPEN;
    }
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        detail = "not a file";
        return DZ_ERR_OPEN;
    }
    int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        detail = std::strerror(errno);
        return DZ_ERR_OPEN;
    }
    file_size_ = uint64_t(st.st_size);

    // libzip gets a stream of its own on a second descriptor; it closes both when done.
    int stream_fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    FILE* stream = stream_fd < 0 ? nullptr : ::fdopen(stream_fd, "rb");
    if (stream == nullptr) {
        detail = std::strerror(errno);
        if (stream_fd >= 0) ::close(stream_fd);
        return DZ_ERR_OPEN;
    }
    buffer_.reset(new (std::nothrow) char[kStreamBufferSize]);
    if (buffer_) std::setvbuf(stream, buffer_.get(), _IOFBF, kStreamBufferSize);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    if (source == nullptr) {
        std::fclose(stream);
        detail = zip_error_strerror(&error);
        int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return result_for_open_error(code);
    }
    zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (zip_ == nullptr) {
        zip_source_free(source); // closes the stream
        detail = zip_error_strerror(&error);
        int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return result_for_open_error(code);
    }
    zip_error_fini(&error);
    return check_directory(detail);
}

namespace {
// True when the directory lists what libzip read: the same sizes and checksums in order. Names are
// not compared, since libzip puts the one of a Unicode path field in the stored one's place.
bool same_as_libzip(zip_t* za, const CentralDirectory& dir) {
    for (size_t i = 0; i < dir.entries.size(); ++i) {
        const CentralEntry& e = dir.entries[i];
        zip_stat_t st;
        if (zip_stat_index(za, i, 0, &st) != 0) return false;
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size != e.compressed_size) return false;
        if ((st.valid & ZIP_STAT_SIZE) && st.size != e.uncompressed_size) return false;
        if ((st.valid & ZIP_STAT_CRC) && st.crc != e.crc) return false;
    }
    return true;
}
} // namespace

int32_t Archive::check_directory(std::string& detail) {
    zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    if (count < 0) count = 0;
    // Usually one directory; with more (an archive stored at the end of this one), libzip took one
    // of those that list the same entries, so each of them must be safe.
    bool found = false;
    for (CentralDirectory& dir : find_central_directories(fd_.get(), file_size_, uint64_t(count))) {
        if (!same_as_libzip(zip_.get(), dir)) continue;
        read_local_headers(fd_.get(), file_size_, dir);
        if (std::string unsafe = find_unsafe_layout(dir); !unsafe.empty()) {
            detail = unsafe;
            return DZ_ERR_DAMAGED;
        }
        if (!found) directory_ = std::move(dir);
        found = true;
    }
    if (!found) {
        detail = "the central directory cannot be read consistently";
        return DZ_ERR_DAMAGED;
    }
    return 0;
}

} // namespace vorn::zip
