// The rules of the C interface that every caller relies on: argument checks, struct sizes, ranges,
// buffers, the state before the first record, and the result texts.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace vorn::xbase_test {
namespace {

class AbiContract : public ::testing::Test {
protected:
    void SetUp() override {
        test::write_bytes(dir_ / "CONTROL.DBF", test::dbf_bytes(control_table({"/srv/vorn/updates"})));
        opened_ = open_table(dir_ / "CONTROL.DBF");
        ASSERT_EQ(opened_.result, SDE_OK);
    }
    sde_table* table() { return opened_.table.get(); }

    TempDir dir_;
    Opened opened_;
};

TEST_F(AbiContract, OpenRefusesMissingArgumentsAndUnknownFlags) {
    sde_table* t = reinterpret_cast<sde_table*>(this);
    EXPECT_EQ(sde_open(nullptr, SDE_OPEN_SHARED_READ, &t), SDE_ERR_ARGUMENT);
    EXPECT_EQ(t, nullptr);
    std::string name = (dir_ / "CONTROL.DBF").string();
    EXPECT_EQ(sde_open(name.c_str(), SDE_OPEN_SHARED_READ, nullptr), SDE_ERR_ARGUMENT);
    EXPECT_EQ(sde_open(name.c_str(), 0x80, &t), SDE_ERR_ARGUMENT);
    sde_close(nullptr);
}

TEST_F(AbiContract, StructsMustCarryTheirSize) {
    sde_table_info info{};
    info.size = sizeof info - 4;
    EXPECT_EQ(sde_get_table_info(table(), &info), SDE_ERR_ARGUMENT);
    EXPECT_EQ(sde_get_table_info(table(), nullptr), SDE_ERR_ARGUMENT);
    EXPECT_EQ(sde_get_table_info(nullptr, &info), SDE_ERR_ARGUMENT);
    sde_field_info field{};
    EXPECT_EQ(sde_get_field_info(table(), 0, &field), SDE_ERR_ARGUMENT);
    sde_record_info record{};
    EXPECT_EQ(sde_first(table(), &record), SDE_ERR_ARGUMENT);

    struct Larger {
        sde_table_info info;
        uint32_t future;
    } larger{};
    larger.info.size = sizeof larger;
    larger.future = 0xABCD;
    ASSERT_EQ(sde_get_table_info(table(), &larger.info), SDE_OK);
    EXPECT_EQ(larger.info.size, sizeof larger); // the caller's size stays
    EXPECT_EQ(larger.future, 0xABCDu);          // and what the engine does not know is left alone
    EXPECT_EQ(larger.info.field_count, 3u);
}

TEST_F(AbiContract, NumbersPastTheLastAreOutOfRange) {
    sde_field_info field{};
    field.size = sizeof field;
    EXPECT_EQ(sde_get_field_info(table(), 3, &field), SDE_ERR_RANGE);
    sde_tag_info tag{};
    tag.size = sizeof tag;
    EXPECT_EQ(sde_get_tag_info(table(), 0, &tag), SDE_ERR_RANGE);
    ASSERT_EQ(sde_first(table(), nullptr), SDE_OK);
    char buffer[8];
    uint32_t length = 0;
    EXPECT_EQ(sde_get_field_text(table(), 3, buffer, sizeof buffer, &length), SDE_ERR_RANGE);
    const uint8_t* bytes = nullptr;
    EXPECT_EQ(sde_get_field_bytes(table(), 3, &bytes, &length), SDE_ERR_RANGE);
}

TEST_F(AbiContract, BeforeTheFirstRecordThereIsNone) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 99;
    EXPECT_EQ(sde_get_field_bytes(table(), 1, &bytes, &length), SDE_ERR_NO_RECORD);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(field_text(table(), 1), "");
    ASSERT_EQ(sde_first(table(), nullptr), SDE_OK);
    EXPECT_EQ(field_text(table(), 1), "/srv/vorn/updates");
}

TEST_F(AbiContract, ShortBufferReportsTheNeededLengthAndWritesNothing) {
    ASSERT_EQ(sde_first(table(), nullptr), SDE_OK);
    uint32_t length = 0;
    EXPECT_EQ(sde_get_field_text(table(), 1, nullptr, 0, &length), SDE_ERR_BUFFER);
    EXPECT_EQ(length, 17u);
    char buffer[17];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(sde_get_field_text(table(), 1, buffer, sizeof buffer, &length), SDE_ERR_BUFFER);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(17, 'x'));
    char exact[18];
    ASSERT_EQ(sde_get_field_text(table(), 1, exact, sizeof exact, &length), SDE_OK);
    EXPECT_STREQ(exact, "/srv/vorn/updates");
    EXPECT_EQ(sde_get_field_text(table(), 1, exact, sizeof exact, nullptr), SDE_ERR_ARGUMENT);
}

TEST(AbiResults, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    for (sde_result code = SDE_OK; code <= SDE_ERR_INTERNAL; ++code)
        EXPECT_TRUE(texts.insert(sde_result_text(code)).second) << code;
    EXPECT_STREQ(sde_result_text(-1), "unknown result code");
    EXPECT_STREQ(sde_result_text(SDE_ERR_INTERNAL + 1), "unknown result code");
    EXPECT_EQ(sde_version() >> 16, uint32_t{SDE61_VERSION_MAJOR});
}

} // namespace
} // namespace vorn::xbase_test
