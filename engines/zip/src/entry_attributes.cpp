/*
 * Asks libzip for an entry's external attributes and extra fields and turns them into kind, mode
 * and time, leaving mode or time unset when the archive gives none.
 */
#include "entry_attributes.h"

#include <cstdint>
#include <sys/stat.h>

namespace vorn::zip {

namespace {
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;
}

std::optional<time_t> extended_timestamp_mtime(const zip_uint8_t* data, zip_uint16_t size) {
    // flags byte, then the times its low bits announce; the modification time comes first.
    if (data == nullptr || size < 5 || (data[0] & 1) == 0) return std::nullopt;
    uint32_t raw =
        uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    // The cast through int32_t keeps times before 1970 negative: 0xFFFFFFFF becomes -1, not a date
    // in 2106.
    return time_t(int32_t(raw));
}

EntryAttributes read_entry_attributes(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat) {
    EntryAttributes attrs;
    zip_uint8_t opsys = 0;
    zip_uint32_t external = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &external) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
        // The Unix mode is the upper half: 0x81A40000 gives 0x81A4, octal 100644, a regular file
        // with mode 0644.
        mode_t unix_mode = mode_t(external >> 16);
        mode_t type = unix_mode & S_IFMT;
        attrs.is_link = type == S_IFLNK;
        attrs.is_unix_folder = type == S_IFDIR;
        // Without permission bits the mode stays unset; 0444 becomes 0644.
        if (!attrs.is_link && (unix_mode & 0777) != 0) attrs.mode = (unix_mode & 0777) | S_IRUSR | S_IWUSR;
    }

    // The central field is tried first; the first one that yields a time wins.
    for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
        zip_uint16_t size = 0;
        const zip_uint8_t* data =
            zip_file_extra_field_get_by_id(archive, index, kExtendedTimestamp, 0, &size, where);
        if (auto t = extended_timestamp_mtime(data, size)) {
            attrs.mtime = t;
            break;
        }
    }
    if (!attrs.mtime && (stat.valid & ZIP_STAT_MTIME)) attrs.mtime = stat.mtime;
    return attrs;
}

} // namespace vorn::zip
