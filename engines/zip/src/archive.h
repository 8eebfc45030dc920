#pragma once
// An archive opened read-only for extraction. The file is read through a stdio stream with a large
// buffer of our own, since libzip reads the entries' data in small pieces.
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vorn::zip {

class Archive {
public:
    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Returns 0, or a DZ_ERR_* code with detail set.
    int32_t open(const char* file_name, std::string& detail);
    zip_t* get() const { return zip_; }

private:
    zip_t* zip_ = nullptr;
    std::unique_ptr<char[]> buffer_; // the stream's buffer; outlives the stream, which libzip closes
};

// The whole-extraction result for a libzip error code of zip_open.
int32_t result_for_open_error(int zip_error);

} // namespace vorn::zip
