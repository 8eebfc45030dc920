/*
 * Wraps the C interface of the engine for the tests: one helper opens a table into an owning
 * handle, and the readers turn its out-parameters into values. Most readers record a test failure
 * when a call does not return SDE_OK, so tests can use the value directly. Field readers need a
 * current record, which the test must select first.
 */
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace vorn::xbase_test {

Opened open_table(const std::filesystem::path& file) {
    Opened o;
    sde_table* raw = nullptr;
    o.result = sde_open(file.c_str(), SDE_OPEN_SHARED_READ, &raw);
    // A failed open that leaves raw null gives an empty handle, for which unique_ptr does not call
    // sde_close.
    o.table.reset(raw);
    return o;
}

sde_table_info table_info(const sde_table* table) {
    sde_table_info info{};
    info.size = sizeof info;
    EXPECT_EQ(sde_get_table_info(table, &info), SDE_OK);
    return info;
}

sde_field_info field_info(const sde_table* table, uint32_t index) {
    sde_field_info info{};
    info.size = sizeof info;
    EXPECT_EQ(sde_get_field_info(table, index, &info), SDE_OK);
    return info;
}

std::string field_text(const sde_table* table, uint32_t index) {
    char buffer[256];
    uint32_t length = 0;
    EXPECT_EQ(sde_get_field_text(table, index, buffer, sizeof buffer, &length), SDE_OK);
    return std::string(buffer, length);
}

std::string field_bytes(const sde_table* table, uint32_t index) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // Unlike field_text, a refused call is no test failure here but reads as an empty string.
    if (sde_get_field_bytes(table, index, &bytes, &length) != SDE_OK) return {};
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::vector<Tag> tags_of(const sde_table* table) {
    std::vector<Tag> tags;
    for (uint32_t i = 0; i < table_info(table).tag_count; ++i) {
        sde_tag_info t{};
        t.size = sizeof t;
        EXPECT_EQ(sde_get_tag_info(table, i, &t), SDE_OK);
        tags.push_back({t.name, t.key_expression, t.for_expression});
    }
    return tags;
}

test::DbfTable control_table(const std::vector<std::string>& values, uint8_t width,
                             const std::string& field) {
    test::DbfTable t;
    // Tests address these by position: 0 is VERSION, 1 the chosen field and 2 DATADIR.
    t.fields = {{"VERSION", 'C', 8}, {field, 'C', width}, {"DATADIR", 'C', 40}};
    for (const std::string& v : values)
        t.records.push_back({{"5.67", v, "/srv/vorn/data"}});
    return t;
}

} // namespace vorn::xbase_test
