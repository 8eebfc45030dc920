// Headers that lie are refused as "not a table"; disagreements real writers leave behind are not.
#include "xbase_test_support.h"

#include "xbase_writer/little_endian.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn::xbase_test {
namespace {

using Bytes = std::vector<uint8_t>;
using test::dbf_at::descriptor;
using test::dbf_at::width_in_descriptor;

// dBASE III layout (no backlink): header 32 + 3 * 32 + 1 = 129 bytes, records of 1 + 8 + 40 + 40.
Bytes base_table() {
    // Gives every test the same readable table with one record, so the patch alone decides the
    // outcome.
    test::DbfTable t = control_table({"/upd"});
    t.version = 0x03;
    return test::dbf_bytes(t);
}

uint16_t header_length(const Bytes& b) {
    // The header length is stored low byte first at offset 8: 129 is 81 00 in hex.
    return static_cast<uint16_t>(b[8] | b[9] << 8);
}
uint16_t record_length(const Bytes& b) {
    // Stored the same way at offset 10; the unpatched table has 89, hex 59 00.
    return static_cast<uint16_t>(b[10] | b[11] << 8);
}

// One named change made in place to a fresh copy of the table's bytes.
struct Patch {
    const char* name;
    std::function<void(Bytes&)> apply;
};

void PrintTo(const Patch& p, std::ostream* os) {
    *os << p.name;
}

// Offset 8 holds the header length, offset 10 the record length, and descriptor(3) = 32 + 3 * 32 =
// 128 is where the terminator sits. A header length of 128 therefore shuts the terminator out, 40
// leaves 8 bytes for a 32-byte descriptor, and 80 cuts the second descriptor in half. A terminator
// at descriptor(0) ends the list before any field. A record length of 88 is one less than the
// fields need, and a width of 255 takes the third field, which starts at 49, far past the record's
// 89 bytes.
const Patch kLies[] = {
    {"empty_file", [](Bytes& b) { b.clear(); }},
    {"shorter_than_fixed_header", [](Bytes& b) { b.resize(20); }},
    {"header_length_past_file", [](Bytes& b) { test::put_le16(b, 8, static_cast<uint16_t>(b.size() + 1)); }},
    {"header_length_absurd", [](Bytes& b) { test::put_le16(b, 8, 0xFFFF); }},
    {"header_length_without_room_for_a_field", [](Bytes& b) { test::put_le16(b, 8, 40); }},
    {"header_length_cuts_a_descriptor", [](Bytes& b) { test::put_le16(b, 8, 32 + 32 + 16); }},
    {"terminator_missing", [](Bytes& b) { b[descriptor(3)] = ' '; }},
    {"terminator_past_header_length",
     [](Bytes& b) { test::put_le16(b, 8, static_cast<uint16_t>(descriptor(3))); }},
    {"no_fields", [](Bytes& b) { b[descriptor(0)] = 0x0D; }},
    {"record_length_zero", [](Bytes& b) { test::put_le16(b, 10, 0); }},
    {"record_length_shorter_than_fields",
     [](Bytes& b) { test::put_le16(b, 10, static_cast<uint16_t>(record_length(b) - 1)); }},
    {"field_past_record", [](Bytes& b) { b[descriptor(2) + width_in_descriptor] = 255; }},
    {"field_of_width_zero", [](Bytes& b) { b[descriptor(1) + width_in_descriptor] = 0; }},
    {"unknown_version", [](Bytes& b) { b[0] = 0x04; }}, // dBASE 7: 48-byte descriptors
};

class HeaderLie : public ::testing::TestWithParam<Patch> {};

TEST_P(HeaderLie, IsRefusedAsNoTable) {
    Bytes bytes = base_table();
    GetParam().apply(bytes);
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", bytes);
    Opened o = open_table(dir / "CONTROL.DBF");
    EXPECT_EQ(o.result, SDE_ERR_TABLE);
    // A refused open must not leave a handle behind.
    EXPECT_EQ(o.table, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Header, HeaderLie, ::testing::ValuesIn(kLies),
                         [](const auto& info) { return std::string(info.param.name); });

struct Tolerated {
    const char* name;
    std::function<void(Bytes&)> apply;
    // Whether a first record can still be read after the change.
    bool present;
};

void PrintTo(const Tolerated& t, std::ostream* os) {
    *os << t.name;
}

void insert_after_terminator(Bytes& b, uint8_t byte) {
    uint16_t hl = header_length(b);
    // Pushes the record back by one byte. The stored length must grow with it, from 129 to 130, or
    // the record would be read starting at the inserted byte.
    b.insert(b.begin() + hl, byte);
    test::put_le16(b, 8, static_cast<uint16_t>(hl + 1));
}

// Opening succeeds in each row; the last member tells whether a record is left. A claimed count of
// 0xFFFFFFFF does not hide the stored record. A file cut to 129 + 89 - 1 = 217 bytes lacks the
// record's last byte and counts as having none, as does one with the end marker 0x1A in place of
// the delete flag.
const Tolerated kTolerated[] = {
    {"nul_after_terminator", [](Bytes& b) { insert_after_terminator(b, 0x00); }, true},
    {"padding_after_terminator",
     [](Bytes& b) {
         // Each call reads the header length anew, so it grows from 129 to 136.
         for (int i = 0; i < 7; ++i)
             insert_after_terminator(b, ' ');
     },
     true},
    {"record_length_with_slack",
     [](Bytes& b) {
         // Puts two blanks behind the record, at 129 + 89 = 218, before the stored record length
         // rises to 91. Both lengths must be read while they still describe the old layout.
         b.insert(b.begin() + header_length(b) + record_length(b), 2, ' ');
         test::put_le16(b, 10, static_cast<uint16_t>(record_length(b) + 2));
     },
     true},
    {"count_beyond_file", [](Bytes& b) { test::put_le32(b, 4, 0xFFFFFFFF); }, true},
    {"first_record_cut_short", [](Bytes& b) { b.resize(header_length(b) + record_length(b) - 1); }, false},
    {"end_marker_where_the_record_would_be", [](Bytes& b) { b[header_length(b)] = 0x1A; }, false},
};

class HeaderDisagreement : public ::testing::TestWithParam<Tolerated> {};

TEST_P(HeaderDisagreement, StillOpens) {
    Bytes bytes = base_table();
    GetParam().apply(bytes);
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", bytes);
    Opened o = open_table(dir / "CONTROL.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    // Having no record is not an error: sde_first succeeds in every row, and has_first_record
    // tells the difference.
    ASSERT_EQ(sde_first(o.table.get(), nullptr), SDE_OK);
    EXPECT_EQ(table_info(o.table.get()).has_first_record, GetParam().present ? 1u : 0u);
    EXPECT_EQ(field_text(o.table.get(), 1), GetParam().present ? "/upd" : "");
}

INSTANTIATE_TEST_SUITE_P(Header, HeaderDisagreement, ::testing::ValuesIn(kTolerated),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder or a missing file gives the same result code as a lying header, so callers cannot tell
// these cases apart by the code.
TEST(TableFile, MissingFileAndFolderOfTheNameAreNoTable) {
    TempDir dir;
    std::filesystem::create_directory(dir / "CONTROL.DBF");
    EXPECT_EQ(open_table(dir / "CONTROL.DBF").result, SDE_ERR_TABLE);
    EXPECT_EQ(open_table(dir / "MISSING.DBF").result, SDE_ERR_TABLE);
}

} // namespace
} // namespace vorn::xbase_test
