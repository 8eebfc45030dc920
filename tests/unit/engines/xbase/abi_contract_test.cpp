// The rules of the C interface that every caller relies on: argument checks, struct sizes, ranges,
// buffers, the state before the first record, and the result texts.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <set>

namespace vorn::xbase_test {
namespace {

// Exercises the C interface against a one-record control table that the fixture writes and opens
// anew for each test. Tests work on the raw handle and must call sde_first before a field has a
// value. Sized hands the engine structs of a chosen size with guard bytes behind them, so a write
// past that size shows up. The final test needs no table and checks result texts and the version
// number.
class AbiContract : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use table() without
    // checking it.
    void SetUp() override {
        test::write_bytes(dir_ / "CONTROL.DBF", test::dbf_bytes(control_table({"/srv/vorn/updates"})));
        opened_ = open_table(dir_ / "CONTROL.DBF");
        ASSERT_EQ(opened_.result, SDE_OK);
    }
    // Borrowed: opened_ keeps ownership, so tests must not close this handle.
    sde_table* table() { return opened_.table.get(); }

    // Members are destroyed in reverse order, so the table handle goes before the directory that
    // holds its file.
    TempDir dir_;
    Opened opened_;
};

TEST_F(AbiContract, OpenRefusesMissingArgumentsAndUnknownFlags) {
    // Starts as a non-null dummy, so the null check below proves that a refused open clears the
    // output. The test does not dereference it.
    sde_table* t = reinterpret_cast<sde_table*>(this);
    EXPECT_EQ(sde_open(nullptr, SDE_OPEN_SHARED_READ, &t), SDE_ERR_ARGUMENT);
    EXPECT_EQ(t, nullptr);
    std::string name = (dir_ / "CONTROL.DBF").string();
    EXPECT_EQ(sde_open(name.c_str(), SDE_OPEN_SHARED_READ, nullptr), SDE_ERR_ARGUMENT);
    EXPECT_EQ(sde_open(name.c_str(), 0x80, &t), SDE_ERR_ARGUMENT);
    // Closing null must do nothing; the check is that the call returns.
    sde_close(nullptr);
}

// A caller's struct as a caller built against an older or a newer header would pass it: `size` bytes
// of the struct, then guard bytes that the engine must leave alone.
template <typename T> struct Sized {
    // Fills everything with the guard value, then puts the size into the first four bytes. This
    // relies on size being the first member of T and a uint32_t.
    explicit Sized(uint32_t size) {
        std::memset(&bytes, 0xEE, sizeof bytes);
        std::memcpy(&bytes, &size, sizeof size);
    }
    T* get() { return reinterpret_cast<T*>(&bytes); }
    // Whether every byte from `from` on still holds the guard.
    bool untouchedFrom(size_t from) const {
        // The offset counts from the start of the struct, so passing the claimed size checks the
        // rest of T as well as the extra bytes.
        return std::all_of(bytes.begin() + from, bytes.end(), [](uint8_t b) { return b == 0xEE; });
    }
    // The 16 extra bytes let a test claim sizeof(T) + 16 and still stay inside the array; alignas
    // makes the cast in get() properly aligned.
    alignas(T) std::array<uint8_t, sizeof(T) + 16> bytes;
};

TEST_F(AbiContract, StructsAreReadAndWrittenOnlyAsFarAsTheirSize) {
    EXPECT_EQ(sde_get_table_info(table(), nullptr), SDE_ERR_ARGUMENT);
    // Value initialization leaves size at 0, which is what the refused calls below are about.
    sde_table_info zeroed{};
    EXPECT_EQ(sde_get_table_info(nullptr, &zeroed), SDE_ERR_ARGUMENT);
    // Too small to hold even its size.
    EXPECT_EQ(sde_get_table_info(table(), &zeroed), SDE_ERR_ARGUMENT);
    sde_field_info field{};
    EXPECT_EQ(sde_get_field_info(table(), 0, &field), SDE_ERR_ARGUMENT);
    sde_record_info record{};
    EXPECT_EQ(sde_first(table(), &record), SDE_ERR_ARGUMENT);
    sde_tag_info tag{};
    EXPECT_EQ(sde_get_tag_info(table(), 0, &tag), SDE_ERR_ARGUMENT);

    // An older, shorter struct gets the fields it has and nothing past them.
    const uint32_t tableEnd = offsetof(sde_table_info, field_count) + sizeof(uint32_t);
    Sized<sde_table_info> info(tableEnd);
    ASSERT_EQ(sde_get_table_info(table(), info.get()), SDE_OK);
    // The size is the caller's input, so the engine must not replace it with its own sizeof.
    EXPECT_EQ(info.get()->size, tableEnd);
    EXPECT_EQ(info.get()->field_count, 3u);
    EXPECT_TRUE(info.untouchedFrom(tableEnd));

    const uint32_t fieldEnd = offsetof(sde_field_info, type) + sizeof(uint32_t);
    Sized<sde_field_info> shortField(fieldEnd);
    ASSERT_EQ(sde_get_field_info(table(), 0, shortField.get()), SDE_OK);
    EXPECT_EQ(shortField.get()->type, uint32_t{'C'});
    EXPECT_TRUE(shortField.untouchedFrom(fieldEnd));

    const uint32_t recordEnd = offsetof(sde_record_info, present) + sizeof(uint32_t);
    Sized<sde_record_info> shortRecord(recordEnd);
    ASSERT_EQ(sde_first(table(), shortRecord.get()), SDE_OK);
    EXPECT_EQ(shortRecord.get()->present, 1u);
    EXPECT_TRUE(shortRecord.untouchedFrom(recordEnd));

    // Four bytes is the smallest size accepted here: the call succeeds although there is room for
    // nothing but the size itself.
    Sized<sde_table_info> bare(sizeof(uint32_t));
    ASSERT_EQ(sde_get_table_info(table(), bare.get()), SDE_OK);
    EXPECT_TRUE(bare.untouchedFrom(sizeof(uint32_t)));

    // A newer, longer struct: the engine fills what it knows and keeps the caller's size.
    Sized<sde_table_info> larger(sizeof(sde_table_info) + 16);
    ASSERT_EQ(sde_get_table_info(table(), larger.get()), SDE_OK);
    EXPECT_EQ(larger.get()->size, sizeof(sde_table_info) + 16);
    EXPECT_EQ(larger.get()->field_count, 3u);
    // The caller's size covers these last 16 bytes too, yet the engine must leave them alone
    // because it knows no fields there.
    EXPECT_TRUE(larger.untouchedFrom(sizeof(sde_table_info)));
}

TEST_F(AbiContract, NumbersPastTheLastAreOutOfRange) {
    sde_field_info field{};
    field.size = sizeof field;
    // The table has three fields, numbered 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(sde_get_field_info(table(), 3, &field), SDE_ERR_RANGE);
    sde_tag_info tag{};
    tag.size = sizeof tag;
    // This table has no tags, so even number 0 is past the end.
    EXPECT_EQ(sde_get_tag_info(table(), 0, &tag), SDE_ERR_RANGE);
    // A null record argument is allowed and just moves to the first record. With a record in
    // place, the two calls below cannot fail for want of one.
    ASSERT_EQ(sde_first(table(), nullptr), SDE_OK);
    char buffer[8];
    uint32_t length = 0;
    EXPECT_EQ(sde_get_field_text(table(), 3, buffer, sizeof buffer, &length), SDE_ERR_RANGE);
    const uint8_t* bytes = nullptr;
    EXPECT_EQ(sde_get_field_bytes(table(), 3, &bytes, &length), SDE_ERR_RANGE);
}

TEST_F(AbiContract, BeforeTheFirstRecordThereIsNone) {
    const uint8_t* bytes = nullptr;
    // Starts at 99 so that the zero below proves the failed call wrote to it.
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
    // The reported length leaves out the terminating NUL: the text has 17 characters and needs a
    // buffer of 18.
    EXPECT_EQ(length, 17u);
    char buffer[17];
    // Seventeen bytes would hold the text but not its NUL. The 'x' filling shows that the call
    // refuses outright instead of storing a truncated text.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(sde_get_field_text(table(), 1, buffer, sizeof buffer, &length), SDE_ERR_BUFFER);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(17, 'x'));
    char exact[18];
    ASSERT_EQ(sde_get_field_text(table(), 1, exact, sizeof exact, &length), SDE_OK);
    EXPECT_STREQ(exact, "/srv/vorn/updates");
    // The length pointer is required even when the buffer is large enough.
    EXPECT_EQ(sde_get_field_text(table(), 1, exact, sizeof exact, nullptr), SDE_ERR_ARGUMENT);
}

TEST(AbiResults, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    // Walks the codes from SDE_OK up, so SDE_ERR_INTERNAL must stay the highest one. insert
    // reports false for a text already in the set, which exposes two codes sharing a text.
    for (sde_result code = SDE_OK; code <= SDE_ERR_INTERNAL; ++code)
        EXPECT_TRUE(texts.insert(sde_result_text(code)).second) << code;
    EXPECT_STREQ(sde_result_text(-1), "unknown result code");
    EXPECT_STREQ(sde_result_text(SDE_ERR_INTERNAL + 1), "unknown result code");
    // The major version sits above the low 16 bits.
    EXPECT_EQ(sde_version() >> 16, uint32_t{SDE61_VERSION_MAJOR});
}

} // namespace
} // namespace vorn::xbase_test
