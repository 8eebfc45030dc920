// Real tables made by other programs, read where they lie through the component (their folder made
// the current one): what the component adds to the engine's own reading of them.
#include "table_test_support.h"

#include <gtest/gtest.h>
#include <optional>

namespace vorn::table_test {
namespace {

const std::filesystem::path kFixtures = VORN_XBASE_FIXTURES;

struct Fixture {
    const char* name;
    const char* folder; // below the fixture folder
    const char* table;  // as the component's TableName
    const char* field;  // looked up by this name
    const char* value;  // of the first record
};

void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

const Fixture kFixtures_[] = {
    // The structural index is read and its tags pass the component's check.
    {"vfp_with_index", "foxprodb", "setup.dbf", "key_name", "CALLS"},
    // A name without an extension gets .DBF, found here in another letter case.
    {"name_without_extension", "foxprodb", "setup", "KEY_NAME", "CALLS"},
    {"database_container", "foxprodb", "FOXPRO-DB-TEST.DBC", "objecttype", "Database"},
    // The header names a structural index that is not there: the table opens all the same.
    {"index_missing_30", ".", "dbase_30.dbf", "accessno", "1999.1"},
    {"index_missing_31", ".", "dbase_31.dbf", "productnam", "Chai"},
    {"index_missing_cp1251", ".", "cp1251.dbf", "rn", "   1"},
    {"mixed_case_field_names", ".", "dbase_03.dbf", "POINT_ID", "0507121"},
    {"foxpro2_memo", ".", "dbase_f5.dbf", "nf", "    1"},
};

class FixtureTable : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kFixtures)) GTEST_SKIP() << "no fixtures at " << kFixtures;
        current_.emplace(kFixtures / GetParam().folder);
    }
    void TearDown() override { current_.reset(); }
    PackForTest pack;

private:
    std::optional<test::CurrentFolder> current_;
};

TEST_P(FixtureTable, OpensAndServesItsFirstRecordButHasNoUpdateFolder) {
    const Fixture& f = GetParam();
    auto ctl = controlTableComponent(f.table);

    const ReadResult value = readField(*ctl, f.field);
    ASSERT_TRUE(value.value) << value.errorText.toStdString();
    EXPECT_EQ(value.value->toStdString(), f.value);

    const ReadResult upddir = readField(*ctl);
    EXPECT_EQ(upddir.errorClass, "EDatabaseError");
    EXPECT_EQ(upddir.errorText, "ctl: Field 'upddir' not found");
    EXPECT_TRUE(upddir.closedAfter);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTable, ::testing::ValuesIn(kFixtures_),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorn::table_test
