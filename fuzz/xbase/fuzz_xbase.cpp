// Feeds the engine a table and its structural index, both made of fuzzer bytes, through the whole
// C interface. Input: a 32-bit little-endian length L, L bytes of table, the rest is the index (none
// when empty). The files live in a private folder under the system's temporary folder.
#include "sde61.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        // mkdtemp replaces the X's in place, so the path is taken from pattern only after the
        // call.
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-xbase-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Mode "wb" truncates, so nothing of the previous input's file remains, even when size is 0.
void write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Any answer that contradicts another one aborts, which the fuzzer reports as a crash.
void read_everything(sde_table* table) {
    sde_table_info info{};
    info.size = sizeof info;
    if (sde_get_table_info(table, &info) != SDE_OK) std::abort();
    sde_record_info record{};
    record.size = sizeof record;
    // Moving to the first record must succeed even in a table without one; record.present then
    // tells the difference.
    if (sde_first(table, &record) != SDE_OK || record.present != info.has_first_record) std::abort();
    for (uint32_t i = 0; i < info.field_count; ++i) {
        sde_field_info field{};
        field.size = sizeof field;
        if (sde_get_field_info(table, i, &field) != SDE_OK) std::abort();
        char text[256];
        uint32_t length = 0;
        // Equal lengths show that the text is terminated where the engine says and has no zero
        // byte inside.
        if (sde_get_field_text(table, i, text, sizeof text, &length) != SDE_OK || std::strlen(text) != length)
            std::abort();
        const uint8_t* bytes = nullptr;
        sde_result r = sde_get_field_bytes(table, i, &bytes, &length);
        if (r == SDE_OK) {
            // The field must lie wholly inside the record: offset 10 and width 5 need a record of
            // at least 15 bytes.
            if (length != field.width || field.offset + field.width > info.record_length) std::abort();
            volatile uint8_t sink = 0;
            for (uint32_t b = 0; b < length; ++b)
                sink = sink + bytes[b]; // let the sanitizer see every byte
        } else if (r != SDE_ERR_NO_RECORD || record.present) {
            std::abort();
        }
    }
    for (uint32_t i = 0; i < info.tag_count; ++i) {
        sde_tag_info tag{};
        tag.size = sizeof tag;
        // Name and key expression must not be empty; the for expression may be, and is only read
        // to its end.
        if (sde_get_tag_info(table, i, &tag) != SDE_OK || !*tag.name || !*tag.key_expression) std::abort();
        (void)std::strlen(tag.for_expression);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so one folder serves every input of the process and is removed at exit.
    static Folder folder;
    static const std::filesystem::path table_file = folder.path / "table.dbf";
    static const std::filesystem::path index_file = folder.path / "table.CDX";
    if (size < 4) return 0;
    // The top byte is widened first, as shifting an int of 128 or more by 24 would overflow. Bytes
    // 5, 1, 0, 0 give 261.
    size_t table_size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
    data += 4;
    size -= 4;
    // A length beyond the remaining bytes gives them all to the table and leaves no index.
    if (table_size > size) table_size = size;
    write(table_file, data, table_size);
    if (size > table_size)
        write(index_file, data + table_size, size - table_size);
    else
        std::filesystem::remove(index_file);

    sde_table* table = nullptr;
    // Damaged input may be refused, but only with a table or index error and with the handle still
    // null.
    sde_result r = sde_open(table_file.c_str(), SDE_OPEN_SHARED_READ, &table);
    if (r == SDE_OK) {
        read_everything(table);
        sde_close(table);
    } else if (table || (r != SDE_ERR_TABLE && r != SDE_ERR_INDEX)) {
        std::abort();
    }
    return 0;
}
