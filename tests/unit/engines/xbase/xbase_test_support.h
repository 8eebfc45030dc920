// What the engine's tests share: a private folder, an owned table handle and short readers over the
// C interface.
#pragma once

#include "sde61.h"
#include "temp_folder/temp_folder.h"

#include "xbase_writer/cdx_writer.h"
#include "xbase_writer/dbf_writer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorn::xbase_test {

using TempDir = vorn::test::TempFolder;

using TableHandle = std::unique_ptr<sde_table, decltype(&sde_close)>;

struct Opened {
    sde_result result = SDE_ERR_INTERNAL;
    TableHandle table{nullptr, &sde_close};
};

Opened open_table(const std::filesystem::path& file);

sde_table_info table_info(const sde_table* table);
sde_field_info field_info(const sde_table* table, uint32_t index);
std::string field_text(const sde_table* table, uint32_t index);
std::string field_bytes(const sde_table* table, uint32_t index); // "" without a current record

struct Tag {
    std::string name, key, for_clause;
    bool operator==(const Tag&) const = default;
};
std::vector<Tag> tags_of(const sde_table* table);

// A control table: one character field (UPDDIR unless named otherwise) and records of the given values.
test::DbfTable control_table(const std::vector<std::string>& values, uint8_t width = 40,
                             const std::string& field = "UPDDIR");

} // namespace vorn::xbase_test
