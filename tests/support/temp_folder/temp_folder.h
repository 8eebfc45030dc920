#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and a guard that makes a
// folder the current one and puts the previous one back.
#include <filesystem>
#include <string>

namespace vorn::test {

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

// Makes the folder the current one while it lives; the previous current folder comes back after.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// A fresh folder that is the current one while it lives.
class CurrentTempFolder : public TempFolder {
public:
    CurrentTempFolder() : current_(path()) {}

private:
    CurrentFolder current_;
};

} // namespace vorn::test
