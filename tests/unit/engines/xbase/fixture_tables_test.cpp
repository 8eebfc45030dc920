// Real tables made by other programs (read where they are; skipped when the folder is absent): each
// opens, its header and first record read as those programs wrote them, and exactly the tags listed
// for it are reported.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

namespace vorn::xbase_test {
namespace {

// Opens sample tables and compares each with the values noted in its row: header, tags, and the
// first field's name and text. It also checks that the field offsets and widths add up to the
// record length. Each row is one test, and a missing sample folder skips it instead of failing. A
// separate test looks closer at one table's system field and its binary integer.
struct Fixture {
    const char* name;
    const char* file; // below the fixture folder
    uint32_t version;
    uint32_t table_flags;
    uint32_t records;
    uint32_t fields;
    const char* first_field;
    // Field 0 of the first record as text. Empty does not mean that nothing is stored: PRODUCTID
    // in dbase_31.dbf holds the bytes 01 00 00 00, where the NUL ends the value and the lone
    // control character left reads as empty.
    std::string first_text;
    // Name, key expression and filter of each tag, in the order the engine reports them.
    std::vector<Tag> tags;
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

// The rows named for a missing index expect an empty tag list and still a successful open, so an
// absent index file must not make the table unreadable. Expected texts keep their leading blanks,
// as in "   1".
const Fixture kFixtures[] = {
    {"vfp_calls",
     "foxprodb/calls.dbf",
     0x30,
     0x03,
     16,
     6,
     "CALL_ID",
     "",
     {{"CALL_ID", "call_id", ""}, {"CONTACT_ID", "contact_id", ""}}},
    {"vfp_contacts",
     "foxprodb/contacts.dbf",
     0x30,
     0x03,
     5,
     29,
     "CONTACT_ID",
     "",
     {{"CONTACT_ID", "contact_id", ""}, {"TYPE_ID", "contact_type_id", ""}}},
    {"vfp_setup",
     "foxprodb/setup.dbf",
     0x30,
     0x01,
     3,
     2,
     "KEY_NAME",
     "CALLS",
     {{"KEY_NAME", "key_name", ""}}},
    {"vfp_types",
     "foxprodb/types.dbf",
     0x30,
     0x01,
     2,
     2,
     "CONTACT_TY",
     "",
     {{"TYPE_ID", "contact_type_id", ""}}},
    {"vfp_database_container",
     "foxprodb/FOXPRO-DB-TEST.DBC",
     0x30,
     0x07,
     58,
     8,
     "OBJECTID",
     "",
     {{"OBJECTNAME", "STR(parentid)+objecttype+LOWER(objectname)", ".NOT.DELETED()"},
      {"OBJECTTYPE", "STR(parentid)+objecttype", ".NOT.DELETED()"}}},
    {"vfp_index_missing", "dbase_30.dbf", 0x30, 0x03, 34, 145, "ACCESSNO", "1999.1", {}},
    {"vfp_autoincrement_index_missing", "dbase_31.dbf", 0x31, 0x01, 77, 11, "PRODUCTID", "", {}},
    {"vfp_cp1251_index_missing", "cp1251.dbf", 0x30, 0x01, 4, 2, "RN", "   1", {}},
    {"foxpro2_memo", "dbase_f5.dbf", 0xF5, 0x00, 975, 59, "NF", "    1", {}},
    {"dbase3_mixed_case_names", "dbase_03.dbf", 0x03, 0x00, 14, 31, "Point_ID", "0507121", {}},
    {"dbase3_memo", "dbase_83.dbf", 0x83, 0x00, 67, 15, "ID", "                 87", {}},
    {"dbase4_memo", "dbase_8b.dbf", 0x8B, 0x00, 10, 6, "CHARACTER", "One", {}},
};

class FixtureTable : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureTable, OpensWithItsHeaderFirstRecordAndTags) {
    const std::filesystem::path folder = VORN_XBASE_FIXTURES;
    // GTEST_SKIP returns from the test, so nothing below runs without the folder.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no fixture folder " << folder;
    const Fixture& f = GetParam();
    Opened o = open_table(folder / f.file);
    // Fatal, because the calls below need an open table.
    ASSERT_EQ(o.result, SDE_OK) << sde_result_text(o.result);
    sde_table_info info = table_info(o.table.get());
    EXPECT_EQ(info.version, f.version);
    EXPECT_EQ(info.table_flags, f.table_flags);
    EXPECT_EQ(info.record_count, f.records);
    EXPECT_EQ(info.field_count, f.fields);
    EXPECT_EQ(info.encrypted, 0u);
    // Compares whole lists, so an extra tag, a missing one or a changed order fails.
    EXPECT_EQ(tags_of(o.table.get()), f.tags);

    // The fields tile the record exactly, in file order.
    uint32_t end = 1;
    // Counting starts at 1 because byte 0 of a record is its delete flag. Fields of width 4 and 10
    // would have to sit at offsets 1 and 5 and end at 15, the record length.
    for (uint32_t i = 0; i < info.field_count; ++i) {
        sde_field_info field = field_info(o.table.get(), i);
        EXPECT_EQ(field.offset, end) << field.name;
        end += field.width;
    }
    // No slack is expected in these files, although the engine accepts a record longer than its
    // fields.
    EXPECT_EQ(end, info.record_length);

    sde_record_info record{};
    record.size = sizeof record;
    ASSERT_EQ(sde_first(o.table.get(), &record), SDE_OK);
    EXPECT_EQ(record.present, 1u);
    EXPECT_EQ(record.deleted, 0u);
    EXPECT_STREQ(field_info(o.table.get(), 0).name, f.first_field);
    EXPECT_EQ(field_text(o.table.get(), 0), f.first_text);
}

INSTANTIATE_TEST_SUITE_P(Real, FixtureTable, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixtureTableDetails, VisualFoxProHiddenNullFlagsAndBinaryIntegers) {
    const std::filesystem::path folder = VORN_XBASE_FIXTURES;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no fixture folder " << folder;
    Opened o = open_table(folder / "dbase_31.dbf");
    ASSERT_EQ(o.result, SDE_OK);
    // The table has 11 fields, so 10 is the number of the last.
    sde_field_info last = field_info(o.table.get(), 10);
    EXPECT_STREQ(last.name, "_NullFlags");
    // The type is the character '0', not the number zero.
    EXPECT_EQ(last.type, uint32_t{'0'});
    EXPECT_EQ(last.flags & 0x01, 0x01u); // system field, hidden from the user
    ASSERT_EQ(sde_first(o.table.get(), nullptr), SDE_OK);
    // The integer 1 with its low byte first. The explicit length of 4 keeps the NUL bytes, which
    // would otherwise end the string after the first byte.
    EXPECT_EQ(field_bytes(o.table.get(), 0), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(field_text(o.table.get(), 1), "Chai");
}

} // namespace
} // namespace vorn::xbase_test
