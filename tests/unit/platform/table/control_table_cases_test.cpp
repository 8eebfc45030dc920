// The control table read through the component in a private current folder, one row per case:
// the value that reaches the caller, or the exact failure; the table is closed after every path.
#include "table_test_support.h"

#include "xbase_writer/cdx_writer.h"
#include "xbase_writer/dbf_writer.h"
#include "xbase_writer/little_endian.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace vorn::table_test {
namespace {

using Setup = std::function<void(const TempCurrentDir&)>;

// Makes one record per value, with the tested field between two others so that its place in the
// record matters. An empty list gives a table with fields but no records.
test::DbfTable control(const std::vector<std::string>& values, uint8_t width = 40,
                       const std::string& field = "UPDDIR") {
    test::DbfTable t;
    t.fields = {{"VERSION", 'C', 8}, {field, 'C', width}, {"DATADIR", 'C', 40}};
    for (const std::string& v : values)
        t.records.push_back({{"5.67", v, "/srv/vorn/data"}});
    return t;
}

// Only prepares the writing: the table is copied into the returned function, because the cases are
// built before any test has its folder.
Setup writes(const test::DbfTable& t, const std::string& file = "CONTROL.DBF") {
    return [t, file](const TempCurrentDir& dir) { test::write_bytes(dir / file, test::dbf_bytes(t)); };
}

// Writes a sound table with the given tags beside it, so that a failure can only come from the
// index. The flag 0x01 marks the table as having one.
Setup withTags(std::vector<test::CdxTag> tags) {
    return [tags](const TempCurrentDir& dir) {
        test::DbfTable t = control({"/upd"});
        t.table_flags = 0x01;
        test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));
        test::write_bytes(dir / "CONTROL.CDX", test::cdx_bytes({tags}));
    };
}

// Each failure stands for one exact pair of exception class and text, checked in the switch of the
// test below.
enum class Outcome { Value, Missing, Unopenable, InvalidIndex, NoField };

// The value counts only for Outcome::Value; other rows leave it empty and it is not looked at.
struct Case {
    const char* name;
    Setup setup;
    Outcome outcome;
    QByteArray value = {};
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Must arrive byte for byte. 0xFF occurs in no valid UTF-8 text, so a conversion through UTF-8 on
// the way would show.
const QByteArray kHighBytes("/srv/\xe4nderungen/\xfc\x80\xff");

// The first rows fix the trimming: blanks at the end go, blanks at the start stay, and a tab at
// the end stays after other text, yet a field of nothing but blanks and tabs comes out empty.
const Case kCases[] = {
    {"plain_value", writes(control({"/srv/vorn/updates"})), Outcome::Value, "/srv/vorn/updates"},
    {"leading_and_trailing_blanks", writes(control({"  /srv/upd   "})), Outcome::Value, "  /srv/upd"},
    {"trailing_tab_stays", writes(control({"/srv/upd\t"})), Outcome::Value, "/srv/upd\t"},
    {"blanks_and_tabs_only", writes(control({" \t  \t "})), Outcome::Value, ""},
    {"blank_field", writes(control({""})), Outcome::Value, ""},
    {"no_records", writes(control({})), Outcome::Value, ""},
    {"field_named_in_another_case", writes(control({"/upd"}, 40, "UpdDir")), Outcome::Value, "/upd"},
    {"field_wider_than_40", writes(control({std::string(60, 'a') + std::string(30, 'z')}, 100)),
     Outcome::Value, QByteArray(60, 'a') + QByteArray(30, 'z')},
    {"bytes_above_127", writes(control({kHighBytes.toStdString()})), Outcome::Value, kHighBytes},
    {"encrypted_table",
     [](const TempCurrentDir& dir) {
         // The value is not readable here and comes back as stars over the whole field: width 25
         // gives 25 of them, not the 4 characters of "/upd".
         test::DbfTable t = control({"/upd"}, 25);
         t.encrypted = true;
         test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));
     },
     Outcome::Value, QByteArray(25, '*')},
    {"dbase3_table",
     [](const TempCurrentDir& dir) {
         test::DbfTable t = control({"/upd"});
         t.version = 0x03;
         test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));
     },
     Outcome::Value, "/upd"},
    {"name_in_lower_case_on_disk", writes(control({"/lower"}), "control.dbf"), Outcome::Value, "/lower"},
    {"exact_name_wins_over_case_variants",
     [](const TempCurrentDir& dir) {
         // Both files exist side by side, which needs a file system that tells case apart. The
         // exact name is taken and the variant ignored.
         writes(control({"/exact"}))(dir);
         writes(control({"/lower"}), "control.dbf")(dir);
     },
     Outcome::Value, "/exact"},
    {"two_case_variants_and_no_exact_name",
     [](const TempCurrentDir& dir) {
         // Neither name is exact and there is no rule to prefer one, so the open fails as if there
         // were no table, instead of picking by folder order.
         writes(control({"/a"}), "control.dbf")(dir);
         writes(control({"/b"}), "Control.Dbf")(dir);
     },
     Outcome::Missing},
    {"no_table", [](const TempCurrentDir&) {}, Outcome::Missing},
    {"folder_named_control_dbf",
     [](const TempCurrentDir& dir) { std::filesystem::create_directory(dir / "CONTROL.DBF"); },
     Outcome::Missing},
    {"folder_in_another_case_beside_no_file",
     [](const TempCurrentDir& dir) { std::filesystem::create_directory(dir / "control.dbf"); },
     Outcome::Missing},
    {"no_upddir_field", writes(control({"/upd"}, 40, "UPDDIR2")), Outcome::NoField},
    {"header_that_lies",
     [](const TempCurrentDir& dir) {
         // The header claims to be one byte longer than the whole file, so the records would start
         // past its end.
         std::vector<uint8_t> b = test::dbf_bytes(control({"/upd"}));
         test::put_le16(b, test::dbf_at::header_length, static_cast<uint16_t>(b.size() + 1));
         test::write_bytes(dir / "CONTROL.DBF", b);
     },
     Outcome::Unopenable},
    {"empty_file", [](const TempCurrentDir& dir) { test::write_bytes(dir / "CONTROL.DBF", {}); },
     Outcome::Unopenable},
    // Another program's pipe in place of the table must not block the read.
    {"pipe_named_control_dbf",
     [](const TempCurrentDir& dir) { ASSERT_EQ(::mkfifo((dir / "CONTROL.DBF").c_str(), 0600), 0); },
     Outcome::Unopenable},
    {"tag_without_name", withTags({{"", "upddir", ""}}), Outcome::InvalidIndex},
    {"tag_without_key_expression", withTags({{"UPDDIR", "", ""}}), Outcome::InvalidIndex},
    {"broken_index",
     [](const TempCurrentDir& dir) {
         // The table is sound and only the index is not: 100 equal bytes. The open must fail
         // rather than go on without the index.
         test::DbfTable t = control({"/upd"});
         t.table_flags = 0x01;
         test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));
         test::write_bytes(dir / "CONTROL.CDX", std::vector<uint8_t>(100, 0xEE));
     },
     Outcome::InvalidIndex},
    {"good_tags", withTags({{"UPDDIR", "upper(upddir)", ""}, {"VERSION", "version", ""}}), Outcome::Value,
     "/upd"},
    {"index_flag_without_index",
     [](const TempCurrentDir& dir) {
         // The counterpart of the broken index: the flag is set but no index file exists, and the
         // table still opens.
         test::DbfTable t = control({"/upd"});
         t.table_flags = 0x01;
         test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));
     },
     Outcome::Value, "/upd"},
};

class ControlTableCase : public ::testing::TestWithParam<Case> {
protected:
    // Declared before the folder, so it is set up first and taken down last; the component made in
    // the test body is gone before either.
    PackForTest pack;
    TempCurrentDir dir;
};

TEST_P(ControlTableCase, ReadsTheValueOrFailsWithItsText) {
    const Case& c = GetParam();
    // The files must be in place before readField opens the table.
    c.setup(dir);
    auto ctl = controlTableComponent();
    const ReadResult r = readField(*ctl);
    // Messages name the table in upper case under the current folder, whatever case a file on disk
    // has.
    const QString full = QString::fromUtf8(dir.prefix()) + "CONTROL.DBF";

    // Checked ahead of the switch, so it holds for failures as well as for values.
    EXPECT_TRUE(r.closedAfter);
    switch (c.outcome) {
    case Outcome::Value:
        // Stops here on failure, as the next line reads through r.value.
        ASSERT_TRUE(r.value) << r.errorText.toStdString();
        EXPECT_EQ(r.value->toStdString(), c.value.toStdString());
        break;
    case Outcome::Missing:
        EXPECT_EQ(r.errorClass, "EApolloError");
        // A carriage return, not a line feed, parts the message from the file name.
        EXPECT_EQ(r.errorText, "Table, file or directory does not exist.\rFile: " + full);
        break;
    case Outcome::Unopenable:
        EXPECT_EQ(r.errorClass, "EApolloError");
        EXPECT_EQ(r.errorText, "Unable to open table: " + full);
        break;
    case Outcome::InvalidIndex:
        EXPECT_EQ(r.errorClass, "EApolloError");
        EXPECT_EQ(r.errorText, "Invalid Index File or Tag");
        break;
    case Outcome::NoField:
        // The one failure that is not about opening: the table opens, but the field is not in it,
        // hence the other exception class.
        EXPECT_EQ(r.errorClass, "EDatabaseError");
        EXPECT_EQ(r.errorText, "ctl: Field 'upddir' not found");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlTableCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder is taken at the moment of the open, not when the component was made.
TEST(ControlTableOpen, LooksInTheFolderCurrentAtTheOpen) {
    PackForTest pack;
    TempCurrentDir first;
    auto ctl = controlTableComponent();
    // Becomes the current folder after the component exists. The first folder stays empty, so a
    // path fixed too early would end as a missing table.
    TempCurrentDir second;
    writes(control({"/second"}))(second);
    const ReadResult r = readField(*ctl);
    ASSERT_TRUE(r.value) << r.errorText.toStdString();
    EXPECT_EQ(r.value->toStdString(), "/second");
}

// The file system's root as current folder: one separator, not two.
TEST(ControlTableOpen, RootFolderGetsNoSecondSeparator) {
    PackForTest pack;
    // The lambda bounds the life of root: the component goes first, then the folder object, and
    // only the result is left for the check.
    const ReadResult r = [] {
        test::CurrentFolder root("/");
        // Given without an extension; the expected text shows that .DBF is added.
        auto ctl = controlTableComponent("VORN-NO-SUCH-TABLE");
        return readField(*ctl);
    }();
    EXPECT_EQ(r.errorText, "Table, file or directory does not exist.\rFile: /VORN-NO-SUCH-TABLE.DBF");
}

// Each open takes the fields from the file, in file order, in place of the stored definitions.
TEST(ControlTableOpen, FieldsComeFromTheFileAtEachOpen) {
    PackForTest pack;
    TempCurrentDir dir;
    writes(control({"/upd"}))(dir);
    auto ctl = controlTableComponent();
    // A definition the file does not have. If it survived the open, the count below would be 4,
    // not 3.
    auto* stored = static_cast<data::TFieldDef*>(ctl->fieldDefs()->add());
    stored->name = "STORED";
    ctl->open();
    std::vector<std::string> names;
    for (const auto& f : ctl->fields())
        names.push_back(f->fieldName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"VERSION", "UPDDIR", "DATADIR"}));
    // Stops here if the count is wrong, because item(1) is read next.
    ASSERT_EQ(ctl->fieldDefs()->count(), 3);
    EXPECT_EQ(ctl->fieldDefs()->item(1)->name, "UPDDIR");
    EXPECT_EQ(ctl->fieldDefs()->item(1)->dataType, data::TFieldDef::ftString);
    EXPECT_EQ(ctl->fieldDefs()->item(1)->size, 40);
    ctl->close();
    // The field objects last only as long as the table is open.
    EXPECT_TRUE(ctl->fields().empty());
}

} // namespace
} // namespace vorn::table_test
