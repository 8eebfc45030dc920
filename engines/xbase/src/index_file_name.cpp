/*
 * Derives the index name from the table name and probes the disk for it. Two exact spellings are
 * tried with stat; when neither is a regular file, the folder is listed, and entries that match
 * without regard to ASCII case are ranked, sorted and probed in turn.
 */
#include "index_file_name.h"

#include <algorithm>
#include <cstddef>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace vorn::xbase {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

bool is_regular_file(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct Candidate {
    int rank;
    std::string name;
    bool operator<(const Candidate& o) const { return rank != o.rank ? rank < o.rank : name < o.name; }
};

} // namespace

std::optional<std::string> find_structural_index(const std::string& table_name) {
    size_t slash = table_name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : table_name.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? table_name : table_name.substr(slash + 1);
    // The dot is looked for after the folder is cut off, so "a.b/orders" has the base "orders" and
    // no extension.
    size_t dot = file.rfind('.');
    std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    std::string table_ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    std::string ext = iequals(table_ext, "dbc") ? "dcx" : "cdx";

    // "Orders.Dbf" holds a capital, so "Orders.CDX" is tried before "Orders.cdx"; a table without
    // an extension also starts with capitals.
    bool upper_style =
        std::any_of(table_ext.begin(), table_ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ||
        table_ext.empty();
    std::string upper, lower;
    for (char c : ext) {
        upper += ascii_upper(c);
        lower += c;
    }
    for (const std::string& e : upper_style ? std::vector{upper, lower} : std::vector{lower, upper}) {
        std::string name = folder + base + "." + e;
        if (is_regular_file(name)) return name;
    }

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<Candidate> found;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        // The length test comes first and keeps name[base.size()] inside the entry's name.
        if (name.size() != base.size() + 1 + ext.size() || name[base.size()] != '.') continue;
        if (!iequals(name.substr(base.size() + 1), ext)) continue;
        std::string_view stem = name.substr(0, base.size());
        if (stem == base)
            found.push_back({0, std::string(name)});
        else if (iequals(stem, base))
            found.push_back({1, std::string(name)});
    }
    ::closedir(dir);
    // readdir promises no order, so sorting is what makes the choice repeatable.
    std::sort(found.begin(), found.end());
    // A matching folder or dangling link is passed over and the next candidate tried.
    for (const Candidate& c : found)
        if (is_regular_file(folder + c.name)) return folder + c.name;
    return std::nullopt;
}

} // namespace vorn::xbase
