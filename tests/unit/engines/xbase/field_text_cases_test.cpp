// The first record's UPDDIR as text, over control tables made by the writer: the value-as-text rule
// and the shapes a real control table comes in.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn::xbase_test {
namespace {

// Builds a control table for each row, writes it to a temporary folder, opens it through the C
// interface and compares the first record's field as text. Rows carry a function that makes the
// table, so the table is built when its test runs. The same test checks the presence and deleted
// flags and the stored field name. A separate test sets the raw bytes against the masked text of
// an encrypted table.
struct TextCase {
    const char* name;
    std::function<test::DbfTable()> make;
    std::string text;
    // The defaults describe a live first record, so most rows stop after the text. Rows are filled
    // by position: reordering these members would change what the rows mean.
    bool present = true;
    bool deleted = false;
    const char* stored_name = "UPDDIR";
};

// GoogleTest finds this by argument-dependent lookup; without it, a failing case would be printed
// as a dump of its bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// Works on its own copy and returns it, so a row can build and alter a table in a single
// expression.
test::DbfTable with(test::DbfTable t, const std::function<void(test::DbfTable&)>& change) {
    change(t);
    return t;
}

// The rows pin these rules: a NUL ends the value, trailing blanks go, leading blanks stay. A
// trailing tab stops the trimming, so "/upd\t  " gives "/upd\t", but a value of nothing except
// blanks and control characters reads as empty. Encrypted fields read as stars over the full
// stored width, 40 or 60 here, whatever the value's length. Strings with an inner NUL need an
// explicit length, 4 + 1 + 4 = 9 for "/upd\0/old", or they would end at the NUL.
const TextCase kCases[] = {
    {"plain", [] { return control_table({"/srv/vorn/updates"}); }, "/srv/vorn/updates"},
    {"leading_and_trailing_blanks", [] { return control_table({"  /srv/upd  "}); }, "  /srv/upd"},
    {"blank", [] { return control_table({""}); }, ""},
    {"blanks_and_tabs_only", [] { return control_table({" \t \t"}); }, ""},
    {"control_characters_only", [] { return control_table({"\x01\x1f "}); }, ""},
    {"trailing_tab_kept", [] { return control_table({"/upd\t"}); }, "/upd\t"},
    {"blanks_after_trailing_tab_removed", [] { return control_table({"/upd\t  "}); }, "/upd\t"},
    {"nul_ends_value", [] { return control_table({std::string("/upd\0/old", 9)}); }, "/upd"},
    {"blanks_then_nul", [] { return control_table({std::string("  \0/old", 7)}); }, ""},
    {"full_width", [] { return control_table({std::string(40, 'u')}); }, std::string(40, 'u')},
    {"wider_than_40", [] { return control_table({"/" + std::string(98, 'w') + "z"}, 100); },
     "/" + std::string(98, 'w') + "z"},
    {"bytes_above_127_unchanged", [] { return control_table({"/home/j\xf6rg/\xe4nderungen\xff"}); },
     "/home/j\xf6rg/\xe4nderungen\xff"},
    {"upddir_in_another_case", [] { return control_table({"/upd"}, 40, "UpdDir"); }, "/upd", true, false,
     "UpdDir"},
    {"encrypted_reads_as_stars",
     [] { return with(control_table({"/secret"}), [](auto& t) { t.encrypted = true; }); },
     std::string(40, '*')},
    {"encrypted_wide_field",
     [] { return with(control_table({"/secret"}, 60), [](auto& t) { t.encrypted = true; }); },
     std::string(60, '*')},
    {"no_records", [] { return control_table({}); }, "", false},
    {"encrypted_without_records", [] { return with(control_table({}), [](auto& t) { t.encrypted = true; }); },
     "", false},
    {"deleted_first_record_still_visible",
     [] { return with(control_table({"/upd"}), [](auto& t) { t.records[0].delete_flag = '*'; }); }, "/upd",
     true, true},
    {"delete_flag_nul_is_live",
     [] { return with(control_table({"/upd"}), [](auto& t) { t.records[0].delete_flag = 0; }); }, "/upd"},
    {"record_count_larger_than_file_holds",
     [] {
         // The header claims 15 records while the file holds two; the first one must still be
         // read.
         return with(control_table({"/first", "/second"}), [](auto& t) { t.claimed_records = 15; });
     },
     "/first"},
    {"record_count_but_no_record_bytes",
     [] { return with(control_table({}), [](auto& t) { t.claimed_records = 3; }); }, "", false},
    {"zero_count_is_empty_even_with_bytes",
     [] { return with(control_table({"/stale"}), [](auto& t) { t.claimed_records = 0; }); }, "", false},
    {"no_end_marker", [] { return with(control_table({"/upd"}), [](auto& t) { t.end_marker = false; }); },
     "/upd"},
};

class FieldTextCase : public ::testing::TestWithParam<TextCase> {};

TEST_P(FieldTextCase, FirstRecordValue) {
    const TextCase& c = GetParam();
    test::DbfTable table = c.make();
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(table));
    Opened o = open_table(dir / "CONTROL.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    // UPDDIR is field 1 of a control table; a table with a single field is read at field 0.
    uint32_t field = table.fields.size() > 1 ? 1 : 0;
    EXPECT_STREQ(field_info(o.table.get(), field).name, c.stored_name);

    sde_record_info record{};
    // The engine refuses a record struct whose size is still 0.
    record.size = sizeof record;
    ASSERT_EQ(sde_first(o.table.get(), &record), SDE_OK);
    EXPECT_EQ(record.present, c.present ? 1u : 0u);
    // The table info must agree with what sde_first has just reported.
    EXPECT_EQ(table_info(o.table.get()).has_first_record, record.present);
    EXPECT_EQ(record.deleted, c.deleted ? 1u : 0u);
    // Also runs for rows without a record, where the text must be empty.
    EXPECT_EQ(field_text(o.table.get(), field), c.text);
}

INSTANTIATE_TEST_SUITE_P(ControlTable, FieldTextCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldText, RawBytesAreTheStoredWidthAlsoWhenEncrypted) {
    test::DbfTable table = control_table({"/secret"});
    table.encrypted = true;
    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(table));
    Opened o = open_table(dir / "CONTROL.DBF");
    ASSERT_EQ(o.result, SDE_OK);
    ASSERT_EQ(sde_first(o.table.get(), nullptr), SDE_OK);
    // The value's 7 bytes plus 33 blanks make up the field's 40. Encryption masks the text form,
    // while the raw bytes come back unmasked and untrimmed.
    EXPECT_EQ(field_bytes(o.table.get(), 1), "/secret" + std::string(33, ' '));
    EXPECT_EQ(field_bytes(o.table.get(), 0), "5.67    ");
}

} // namespace
} // namespace vorn::xbase_test
