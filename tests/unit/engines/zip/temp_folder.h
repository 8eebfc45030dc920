#pragma once
// The shared private folder, and small file helpers.
#include "temp_folder/temp_folder.h"

#include <filesystem>
#include <string>

namespace vorn::zip::test {

using vorn::test::TempFolder;

void write_file(const std::filesystem::path& file, const std::string& content);
std::string read_file(const std::filesystem::path& file);
// Runs a shell command; returns its exit status.
int run_shell(const std::string& command);
// Whether a file's name is one of the engine's temporary names.
bool is_temporary_file_name(const std::string& name);
// Names below folder left behind by an interrupted extraction (the engine's temporary files).
int count_temporary_files(const std::filesystem::path& folder);

} // namespace vorn::zip::test
