// The C entry points: argument checks, struct-size handling and the wall that keeps C++ exceptions
// inside the engine.
#include "sde61.h"

#include "field_text.h"
#include "table.h"

#include <algorithm>
#include <cstring>
#include <new>

// The opaque handle that callers hold. sde_open hands it out only after Table::open succeeded, so
// the other entry points use the inner pointer without a null test.
struct sde_table {
    std::unique_ptr<vorn::xbase::Table> table;
};

namespace {

// A caller's struct that can take at least its size field.
template <typename T> bool sized(const T* out) {
    return out && out->size >= sizeof(out->size);
}

// Copies `value` into a caller's struct whose first member is its size, as far as that size goes: an
// older, shorter struct gets the fields it has, a newer, longer one keeps what follows ours. The
// caller's size stays. False when the struct cannot even take its size.
template <typename T> bool fill_sized(T* out, const T& value) {
    if (!sized(out)) return false;
    uint32_t caller_size = out->size;
    // With a T of 44 bytes, a caller size of 20 gets the first 20 bytes and a size of 60 gets 44.
    // The copy also overwrites the size field, which is why it was saved and is put back.
    std::memcpy(out, &value, std::min<size_t>(caller_size, sizeof(T)));
    out->size = caller_size;
    return true;
}

// Wraps bodies that may allocate: their result passes through, std::bad_alloc becomes
// SDE_ERR_MEMORY and any other exception SDE_ERR_INTERNAL.
template <typename F> sde_result guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SDE_ERR_MEMORY;
    } catch (...) {
        return SDE_ERR_INTERNAL;
    }
}

} // namespace

extern "C" {

SDE61_API uint32_t sde_version(void) {
    return SDE61_VERSION;
}

// The texts are string literals, so the caller must not free them. A code outside the list still
// gets a text, not null.
SDE61_API const char* sde_result_text(sde_result code) {
    switch (code) {
    case SDE_OK:
        return "ok";
    case SDE_ERR_ARGUMENT:
        return "invalid argument";
    case SDE_ERR_TABLE:
        return "table cannot be opened or is not a valid table";
    case SDE_ERR_INDEX:
        return "invalid index file or tag";
    case SDE_ERR_MEMORY:
        return "out of memory";
    case SDE_ERR_RANGE:
        return "field or tag number out of range";
    case SDE_ERR_NO_RECORD:
        return "no current record";
    case SDE_ERR_BUFFER:
        return "buffer too small";
    case SDE_ERR_INTERNAL:
        return "internal engine failure";
    }
    return "unknown result code";
}

SDE61_API sde_result sde_open(const char* file_name, uint32_t flags, sde_table** table) {
    // Cleared before the arguments are checked, so a caller who ignores the result finds null
    // after any failure.
    if (table) *table = nullptr;
    if (!file_name || !table || flags != SDE_OPEN_SHARED_READ) return SDE_ERR_ARGUMENT;
    return guarded([&]() -> sde_result {
        // The unique_ptr owns the handle until release(), so a failed open or an exception frees
        // it.
        auto handle = std::make_unique<sde_table>();
        switch (vorn::xbase::Table::open(file_name, handle->table)) {
        case vorn::xbase::OpenStatus::ok:
            *table = handle.release();
            return SDE_OK;
        case vorn::xbase::OpenStatus::table_unusable:
            return SDE_ERR_TABLE;
        case vorn::xbase::OpenStatus::index_broken:
            return SDE_ERR_INDEX;
        }
        return SDE_ERR_INTERNAL;
    });
}

// Destroys the table and with it the open file. Null is allowed, as delete ignores it. Pointers
// obtained from sde_get_field_bytes and sde_get_tag_info dangle afterwards.
SDE61_API void sde_close(sde_table* table) {
    delete table;
}

SDE61_API sde_result sde_get_table_info(const sde_table* table, sde_table_info* info) {
    if (!table) return SDE_ERR_ARGUMENT;
    const auto& t = *table->table;
    const auto& h = t.header();
    sde_table_info v{};
    v.size = sizeof v;
    v.version = h.version;
    v.record_count = h.record_count;
    v.header_length = h.header_length;
    v.record_length = h.record_length;
    v.field_count = static_cast<uint32_t>(h.fields.size());
    v.table_flags = h.table_flags;
    v.code_page_mark = h.code_page_mark;
    v.encrypted = h.encrypted ? 1 : 0;
    v.has_first_record = t.has_first_record() ? 1 : 0;
    v.tag_count = static_cast<uint32_t>(t.tags().size());
    // A null or too short info is first noticed here, where fill_sized refuses it.
    return fill_sized(info, v) ? SDE_OK : SDE_ERR_ARGUMENT;
}

SDE61_API sde_result sde_get_field_info(const sde_table* table, uint32_t index, sde_field_info* info) {
    // Checked before the index, so an unusable struct gives SDE_ERR_ARGUMENT even when the index
    // is out of range too.
    if (!table || !sized(info)) return SDE_ERR_ARGUMENT;
    const auto& fields = table->table->header().fields;
    if (index >= fields.size()) return SDE_ERR_RANGE;
    const auto& f = fields[index];
    sde_field_info v{};
    v.size = sizeof v;
    // v starts zeroed and the copy stops at least one byte short of the array, so the name ends in
    // a NUL.
    std::memcpy(v.name, f.name.data(), std::min(f.name.size(), sizeof v.name - 1));
    v.type = f.type;
    v.width = f.width;
    v.decimals = f.decimals;
    v.flags = f.flags;
    v.offset = f.offset;
    return fill_sized(info, v) ? SDE_OK : SDE_ERR_ARGUMENT;
}

SDE61_API sde_result sde_first(sde_table* table, sde_record_info* record) {
    if (!table || (record && !sized(record))) return SDE_ERR_ARGUMENT;
    auto& t = *table->table;
    bool present = t.move_first();
    if (record) {
        sde_record_info v{};
        v.size = sizeof v;
        v.present = present ? 1 : 0;
        // The one record this call can reach is the first, so the number is 1, or 0 when there is
        // none.
        v.record_number = present ? 1 : 0;
        v.delete_flag = present ? t.first_delete_flag() : 0;
        v.deleted = present && t.first_delete_flag() == '*' ? 1 : 0;
        fill_sized(record, v);
    }
    return SDE_OK;
}

// The bytes are not copied: *bytes points into the record held by the table and stays valid until
// sde_close. sde_first must have found a record before, otherwise the result is SDE_ERR_NO_RECORD.
SDE61_API sde_result sde_get_field_bytes(const sde_table* table, uint32_t index, const uint8_t** bytes,
                                         uint32_t* length) {
    if (bytes) *bytes = nullptr;
    if (length) *length = 0;
    if (!table || !bytes || !length) return SDE_ERR_ARGUMENT;
    const auto& t = *table->table;
    if (index >= t.header().fields.size()) return SDE_ERR_RANGE;
    if (!t.has_current()) return SDE_ERR_NO_RECORD;
    auto stored = t.field_bytes(index);
    *bytes = stored.data();
    *length = static_cast<uint32_t>(stored.size());
    return SDE_OK;
}

// Without a current record the text is "" and that is no error, unlike in sde_get_field_bytes. A
// null buffer with size 0 asks for the length: the call answers SDE_ERR_BUFFER with *length set.
SDE61_API sde_result sde_get_field_text(const sde_table* table, uint32_t index, char* buffer,
                                        uint32_t buffer_size, uint32_t* length) {
    if (!table || !length || (!buffer && buffer_size > 0)) return SDE_ERR_ARGUMENT;
    *length = 0;
    const auto& t = *table->table;
    if (index >= t.header().fields.size()) return SDE_ERR_RANGE;
    return guarded([&]() -> sde_result {
        std::string text;
        if (t.has_current()) text = vorn::xbase::field_text(t.field_bytes(index), t.header().encrypted);
        *length = static_cast<uint32_t>(text.size());
        // Equality fails too, because the NUL needs a place: "ABC" takes a buffer_size of 4, and
        // with 3 nothing is copied while *length says 3.
        if (buffer_size <= text.size()) return SDE_ERR_BUFFER;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return SDE_OK;
    });
}

SDE61_API sde_result sde_get_tag_info(const sde_table* table, uint32_t index, sde_tag_info* info) {
    if (!table || !sized(info)) return SDE_ERR_ARGUMENT;
    const auto& tags = table->table->tags();
    if (index >= tags.size()) return SDE_ERR_RANGE;
    const auto& tag = tags[index];
    sde_tag_info v{};
    v.size = sizeof v;
    v.key_length = tag.key_length;
    v.options = tag.options;
    v.descending = tag.descending ? 1 : 0;
    // This and the two expressions below stay owned by the table, so the pointers hold until
    // sde_close.
    v.name = tag.name.c_str();
    v.key_expression = tag.key_expression.c_str();
    v.for_expression = tag.for_expression.c_str();
    return fill_sized(info, v) ? SDE_OK : SDE_ERR_ARGUMENT;
}

} // extern "C"
