#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and small file helpers.
#include <filesystem>
#include <string>

namespace vorn::zip::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& file, const std::string& content);
std::string read_file(const std::filesystem::path& file);
// Runs a shell command; returns its exit status.
int run_shell(const std::string& command);
// Names below folder left behind by an interrupted extraction (the engine's temporary files).
int count_temporary_files(const std::filesystem::path& folder);

} // namespace vorn::zip::test
