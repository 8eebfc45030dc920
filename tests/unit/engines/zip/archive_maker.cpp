/*
 * Builds zip archives for the tests by describing them to a Python script. The small makers fill
 * in Entry values; make_archive gathers their contents in one data file, writes a JSON manifest
 * that points into it and runs the script on both. The remaining helpers alter a finished archive
 * or produce repeatable contents.
 */
#include "archive_maker.h"

#include "temp_folder.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vorn::zip::test {

namespace {

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + '"';
}

} // namespace

Entry file(std::string name, std::string data) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

Entry folder(std::string name) {
    Entry e = file(std::move(name), {});
    e.kind = Entry::Kind::folder;
    return e;
}

Entry symlink(std::string name, std::string target) {
    // The target of the link travels as the entry's data.
    Entry e = file(std::move(name), std::move(target));
    e.kind = Entry::Kind::symlink;
    return e;
}

Entry zeros(std::string name, uint64_t size) {
    Entry e = file(std::move(name), {});
    // Only the length is kept, so a very large entry costs no memory here and adds nothing to the
    // data file.
    e.zeros = size;
    return e;
}

void make_archive(const std::filesystem::path& archive, const std::vector<Entry>& entries) {
    TempFolder work;
    std::string data;
    std::ostringstream manifest;
    manifest << "{\"data\": " << json_string((work / "data").string()) << ", \"entries\": [";
    for (const Entry& e : entries) {
        const char* kind = e.kind == Entry::Kind::file     ? "file"
                           : e.kind == Entry::Kind::folder ? "folder"
                                                           : "symlink";
        manifest << (&e == &entries.front() ? "\n" : ",\n") << "{\"name\": " << json_string(e.name)
                 << ", \"kind\": \"" << kind << "\", \"mode\": " << e.unix_mode
                 << ", \"stored\": " << (e.stored ? "true" : "false") << ", \"time\": [" << e.year << ", "
                 << e.month << ", " << e.day << ", " << e.hour << ", " << e.minute << ", " << e.second
                 << "], \"cp437\": " << (e.cp437_name ? "true" : "false")
                 << ", \"unicode_path\": " << json_string(e.unicode_path);
        // An entry of zero length from zeros() takes the other branch and is written as an
        // ordinary empty one.
        if (e.zeros)
            manifest << ", \"zeros\": " << e.zeros;
        else
            manifest << ", \"at\": " << data.size() << ", \"size\": " << e.data.size();
        manifest << "}";
        // Appended only after the manifest line took data.size() as the entry's start. With
        // contents of 3 and 2 bytes the entries get at 0, size 3 and at 3, size 2.
        data += e.data;
    }
    manifest << "]}\n";
    write_file(work / "data", data);
    write_file(work / "manifest.json", manifest.str());
    // The quotes keep blanks in the paths together; a path must not contain a single quote itself.
    const std::string command = "python3 '" MAKE_ARCHIVE "' manifest '" + archive.string() + "' '" +
                                (work / "manifest.json").string() + "'";
    if (run_shell(command) != 0)
        throw std::runtime_error("make_archive.py could not make " + archive.string());
}

void make_zeros_archive(const std::filesystem::path& archive,
                        const std::vector<std::pair<std::string, size_t>>& entries) {
    std::vector<Entry> zero_entries;
    for (const auto& [name, size] : entries)
        zero_entries.push_back(zeros(name, size));
    make_archive(archive, zero_entries);
}

int patch_bytes(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    // Equal lengths keep every offset and size recorded in the archive valid after the patch.
    if (from.size() != to.size()) throw std::invalid_argument("patch_bytes needs equal lengths");
    std::string content = read_file(file);
    int count = 0;
    // The search goes on behind the replacement, so new text is never matched again and
    // overlapping matches count once: "aa" is found once in "aaa".
    for (size_t at = content.find(from); at != std::string::npos; at = content.find(from, at + to.size())) {
        content.replace(at, from.size(), to);
        ++count;
    }
    write_file(file, content);
    return count;
}

std::string text_data(size_t size) {
    std::string out;
    static const char* words[] = {"vorn ", "update ", "table ", "record ", "field ", "index\n"};
    for (size_t i = 0; out.size() < size; ++i)
        out += words[(i * 7 + i / 5) % 6];
    // Cuts the last word so that the length is exact. The text depends on the size alone and
    // repeats itself, so it compresses well.
    out.resize(size);
    return out;
}

std::string random_data(size_t size, uint32_t seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every
    // platform; such data hardly compresses.
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(rng());
    return out;
}

} // namespace vorn::zip::test
