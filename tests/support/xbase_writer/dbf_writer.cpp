/*
 * Turns a table description into bytes in file order: header, field descriptors, records and end
 * marker. Lengths are computed and checked first because the header stores them ahead of the data.
 * The header starts zero-filled, so bytes not set here stay zero. write_bytes() is separate, which
 * lets a caller alter the bytes before saving them.
 */
#include "xbase_writer/dbf_writer.h"

#include "xbase_writer/little_endian.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace vorn::test {

namespace {

constexpr size_t kBacklinkSize = 263;

bool has_backlink(uint8_t version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}

} // namespace

std::vector<uint8_t> dbf_bytes(const DbfTable& table) {
    // Starts at 1 for the delete flag that precedes the fields.
    size_t record_length = 1;
    for (const DbfField& f : table.fields)
        record_length += f.width;
    // The fixed part, 32 bytes per field and the terminator: one field with version 0x30 gives 32
    // + 32 + 1 + 263 = 328.
    size_t header_length =
        32 + 32 * table.fields.size() + 1 + (has_backlink(table.version) ? kBacklinkSize : 0);
    size_t written = table.records.size() * table.copies;
    // The header holds both lengths in 16 bits.
    if (header_length > 0xFFFF || record_length > 0xFFFF) throw std::invalid_argument("table too wide");

    std::vector<uint8_t> out(header_length, 0);
    out.reserve(header_length + written * record_length + 1);
    out[0] = table.version;
    out[1] = 124; // last update 2024-01-01: years since 1900
    out[2] = 1;
    out[3] = 1;
    put_le32(out, dbf_at::record_count, table.claimed_records.value_or(static_cast<uint32_t>(written)));
    put_le16(out, dbf_at::header_length, static_cast<uint16_t>(header_length));
    put_le16(out, dbf_at::record_length, static_cast<uint16_t>(record_length));
    out[dbf_at::encryption] = table.encrypted ? 0x01 : 0x00;
    out[dbf_at::table_flags] = table.table_flags;
    out[29] = table.code_page_mark;

    // Where each field starts within a record, after the delete flag: widths 10 and 5 give offsets
    // 1 and 11.
    uint32_t offset = 1;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const DbfField& f = table.fields[i];
        if (f.name.size() > 11) throw std::invalid_argument("field name longer than 11: " + f.name);
        size_t d = dbf_at::descriptor(i);
        std::copy(f.name.begin(), f.name.end(), out.begin() + static_cast<std::ptrdiff_t>(d));
        out[d + 11] = static_cast<uint8_t>(f.type);
        put_le32(out, d + 12, offset);
        out[d + dbf_at::width_in_descriptor] = f.width;
        out[d + 17] = f.decimals;
        out[d + 18] = f.flags;
        offset += f.width;
    }
    out[dbf_at::descriptor(table.fields.size())] = 0x0D;

    // One buffer serves all records; refilling it with blanks pads short values and clears the
    // previous record.
    std::vector<uint8_t> record(record_length);
    for (const DbfRecord& r : table.records) {
        std::fill(record.begin(), record.end(), ' ');
        record[0] = r.delete_flag;
        size_t at = 1;
        for (size_t i = 0; i < table.fields.size(); ++i) {
            // Values beyond the last field are ignored.
            const std::string value = i < r.values.size() ? r.values[i] : std::string();
            if (value.size() > table.fields[i].width)
                throw std::invalid_argument("value wider than field " + table.fields[i].name);
            std::copy(value.begin(), value.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
            at += table.fields[i].width;
        }
        for (uint32_t c = 0; c < table.copies; ++c)
            out.insert(out.end(), record.begin(), record.end());
    }
    if (table.end_marker) out.push_back(0x1A);
    return out;
}

void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one check covers both.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

} // namespace vorn::test
