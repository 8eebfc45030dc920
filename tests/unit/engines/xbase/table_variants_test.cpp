// Every version byte of the family opens with the same reading of header, descriptors and record;
// the Visual FoxPro versions carry the database backlink between descriptors and records.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vorn::xbase_test {
namespace {

class TableVersion : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TableVersion, OpensAndReadsTheFirstRecord) {
    // The first value has blanks on both sides: reading it back must drop the trailing one and
    // keep the two leading ones.
    test::DbfTable table = control_table({"  /srv/upd ", "/second"});
    table.version = GetParam();
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(table));
    Opened o = open_table(dir / "CONTROL.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    sde_table_info info = table_info(o.table.get());
    // Only versions 0x30 to 0x32 have the 263 bytes of backlink after the descriptors.
    bool backlink = GetParam() >= 0x30 && GetParam() <= 0x32;
    EXPECT_EQ(info.version, GetParam());
    // The header is 32 bytes, three descriptors of 32 and one terminator, 129 in all, or 392 with
    // the backlink.
    EXPECT_EQ(info.header_length, 32u + 3 * 32 + 1 + (backlink ? 263 : 0));
    // The leading 1 is the deletion mark that precedes the fields of each record, so a record
    // takes 89 bytes.
    EXPECT_EQ(info.record_length, 1u + 8 + 40 + 40);
    EXPECT_EQ(info.record_count, 2u);
    // Field texts are read from the current record, so the table has to be positioned first.
    ASSERT_EQ(sde_first(o.table.get(), nullptr), SDE_OK);
    EXPECT_EQ(field_text(o.table.get(), 0), "5.67");
    EXPECT_EQ(field_text(o.table.get(), 1), "  /srv/upd");
    EXPECT_EQ(field_text(o.table.get(), 2), "/srv/vorn/data");
}

INSTANTIATE_TEST_SUITE_P(Family, TableVersion,
                         ::testing::Values(0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63, 0x83, 0x8B, 0xCB, 0xF5,
                                           0xFB),
                         [](const auto& info) {
                             // The parameter is promoted to int when passed on, so it prints as a
                             // number: 0x8B gives version_8B.
                             char name[16];
                             std::snprintf(name, sizeof name, "version_%02X", info.param);
                             return std::string(name);
                         });

TEST(TableFields, DescriptorsAsStoredInFileOrder) {
    test::DbfTable table;
    // ELEVENCHARS fills all 11 bytes of the descriptor's name field, leaving no room for a closing
    // NUL. The mixed-case names must come back as they were written.
    table.fields = {
        {"UpdDir", 'C', 60}, {"Qty", 'N', 7, 2}, {"NOTES", 'M', 4, 0, 0x04}, {"ELEVENCHARS", 'L', 1}};
    TempDir dir;
    test::write_bytes(dir / "T.DBF", test::dbf_bytes(table));
    Opened o = open_table(dir / "T.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    // Offsets start at 1, behind the deletion mark, and grow by the widths before them: 1 + 60 =
    // 61, 61 + 7 = 68, 68 + 4 = 72.
    struct Expected {
        const char* name;
        char type;
        uint32_t width, decimals, flags, offset;
    } expected[] = {{"UpdDir", 'C', 60, 0, 0, 1},
                    {"Qty", 'N', 7, 2, 0, 61},
                    {"NOTES", 'M', 4, 0, 0x04, 68},
                    {"ELEVENCHARS", 'L', 1, 0, 0, 72}};
    ASSERT_EQ(table_info(o.table.get()).field_count, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        sde_field_info f = field_info(o.table.get(), i);
        EXPECT_STREQ(f.name, expected[i].name);
        EXPECT_EQ(f.type, uint32_t(expected[i].type));
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.decimals, expected[i].decimals);
        EXPECT_EQ(f.flags, expected[i].flags);
        EXPECT_EQ(f.offset, expected[i].offset);
    }
}

} // namespace
} // namespace vorn::xbase_test
