#pragma once
// Makes zip archives for the tests from readable descriptions, through tests/support/make_archive.py
// and a manifest of the entries, and patches bytes of them where a test needs damage or names that
// zipfile will not write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorn::zip::test {

struct Entry {
    enum class Kind { file, folder, symlink };
    std::string name;
    std::string data; // the file's bytes, or the link's target
    Kind kind = Kind::file;
    uint32_t unix_mode = 0;   // permission bits stored as a Unix attribute; 0 stores none
    bool stored = false;      // no compression, so that tests can find and patch the data
    bool cp437_name = false;  // name written in code page 437 without the UTF-8 flag
    std::string unicode_path; // UTF-8 name for an Info-ZIP Unicode path field (0x7075); "" for none
    int year = 2021, month = 6, day = 15, hour = 10, minute = 30, second = 20; // DOS time
    uint64_t zeros = 0; // a file of this many zero bytes in place of data, made as it is written
};

Entry file(std::string name, std::string data);
Entry folder(std::string name);
Entry symlink(std::string name, std::string target);
Entry zeros(std::string name, uint64_t size);

void make_archive(const std::filesystem::path& archive, const std::vector<Entry>& entries);

// An archive of deflated entries of zero bytes, each of the given size: large entries in a small file.
void make_zeros_archive(const std::filesystem::path& archive,
                        const std::vector<std::pair<std::string, size_t>>& entries);

// Replaces every occurrence of from by to (of the same length) in file; returns the count.
int patch_bytes(const std::filesystem::path& file, const std::string& from, const std::string& to);

// Text of a given size that compresses, and bytes that do not.
std::string text_data(size_t size);
std::string random_data(size_t size, uint32_t seed);

} // namespace vorn::zip::test
