#pragma once
// Owning handles for what libzip hands out, each released by libzip's own function.
#include <zip.h>

#include <memory>

namespace vorn::zip {

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// An archive opened read-only: discarding it closes its source and the stream under it.
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
// One entry opened for reading; close it before the archive it came from.
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

} // namespace vorn::zip
