#pragma once
// What an entry says about the file beyond its data: kind, permission bits and modification time.
#include <zip.h>

#include <ctime>
#include <optional>
#include <sys/types.h>

namespace vorn::zip {

struct EntryAttributes {
    bool is_link = false;        // a Unix symbolic link: written as a file holding the link's text
    bool is_unix_folder = false; // marked as a folder by its Unix mode
    std::optional<mode_t> mode;  // permission bits to set, when the archive carries Unix ones
    std::optional<time_t> mtime; // modification time
};

// Permission bits come from a Unix external attribute, without set-user, set-group and sticky bits
// and always readable and writable by the owner. The time comes from the extended timestamp field
// (0x5455) when present, else from the DOS time, which libzip reads as local time.
EntryAttributes read_entry_attributes(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat);

// The modification time in an extended timestamp field's data, if it holds one.
std::optional<time_t> extended_timestamp_mtime(const zip_uint8_t* data, zip_uint16_t size);

} // namespace vorn::zip
