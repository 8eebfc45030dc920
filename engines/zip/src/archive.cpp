#include "archive.h"

#include "delzip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vorn::zip {

namespace {
constexpr size_t kStreamBufferSize = 1024 * 1024;
}

Archive::~Archive() {
    if (zip_) zip_discard(zip_);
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

int32_t Archive::open(const char* file_name, std::string& detail) {
    FILE* stream = std::fopen(file_name, "rbe");
    if (stream == nullptr) {
        detail = std::strerror(errno);
        return DZ_ERR_OPEN;
    }
    struct stat st {};
    if (::fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(stream);
        detail = "not a file";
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
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip_ == nullptr) {
        zip_source_free(source); // closes the stream
        detail = zip_error_strerror(&error);
        int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return result_for_open_error(code);
    }
    zip_error_fini(&error);
    return 0;
}

} // namespace vorn::zip
