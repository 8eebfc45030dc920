// dbfwrite: writes a .DBF table (and, with --tag, its structural .CDX index) from the command line.
//
//   dbfwrite [OPTIONS] FILE [NAME=VALUE]...
//
// Each NAME=VALUE sets a field of the current record (the name as declared, in any letter case; the
// value as raw bytes, blank-padded to the field's width). The first NAME=VALUE starts the first record,
// --record starts another one; without either the table has no records. Without --field the table has
// the one field of a control table, UPDDIR, character, 40 wide.
//
//   --field NAME:TYPE:WIDTH[:DECIMALS]  declare a field (repeatable, in file order)
//   --version HEX                       version byte, e.g. 03 (dBASE III) or 30 (Visual FoxPro, default)
//   --record                            start a new, blank record
//   --deleted                           mark the current record deleted
//   --encrypted                         set the header's encryption flag
//   --copies N                          write each record N times (large tables for benchmarks)
//   --claim N                           record count the header claims (default: the records written)
//   --no-end-marker                     leave out the 0x1A after the last record
//   --tag NAME:KEY[:FOR]                add a tag; the index is written beside FILE as BASE.CDX and the
//                                       table is flagged as having a structural index
//
// Examples:
//   dbfwrite CONTROL.DBF UPDDIR=/srv/vorn/updates
//   dbfwrite --field Name:C:20 --field Qty:N:5 --tag NAME:upper(name) stock.dbf Name=bolt Qty=12
// Exit code 0 on success, 2 on a usage error (with a message on stderr).
#include "xbase_writer/cdx_writer.h"
#include "xbase_writer/dbf_writer.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vorn::test;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> split(const std::string& s, char sep, size_t max_parts) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() + 1 < max_parts) {
        size_t at = s.find(sep, start);
        if (at == std::string::npos) break;
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

unsigned long number(const std::string& text, int base, unsigned long max, const char* what) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (text.empty() || *end != '\0' || v > max) throw UsageError(std::string("bad ") + what + ": " + text);
    return v;
}

bool iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int run(int argc, char** argv) {
    DbfTable table;
    CdxIndex index;
    std::string file;
    std::vector<std::string> assignments; // "\n" marks a record break, "\x01" a deleted mark
    auto next = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw UsageError(std::string("missing value after ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--field") {
            auto p = split(next(i), ':', 4);
            if (p.size() < 3 || p[1].size() != 1)
                throw UsageError("--field wants NAME:TYPE:WIDTH[:DECIMALS]");
            table.fields.push_back(
                {p[0], p[1][0], static_cast<uint8_t>(number(p[2], 10, 255, "width")),
                 static_cast<uint8_t>(p.size() > 3 ? number(p[3], 10, 255, "decimals") : 0)});
        } else if (a == "--version") {
            table.version = static_cast<uint8_t>(number(next(i), 16, 255, "version"));
        } else if (a == "--record") {
            assignments.push_back("\n");
        } else if (a == "--deleted") {
            assignments.push_back("\x01");
        } else if (a == "--encrypted") {
            table.encrypted = true;
        } else if (a == "--copies") {
            table.copies = static_cast<uint32_t>(number(next(i), 10, 100000000, "copies"));
        } else if (a == "--claim") {
            table.claimed_records = static_cast<uint32_t>(number(next(i), 10, 0xFFFFFFFF, "record count"));
        } else if (a == "--no-end-marker") {
            table.end_marker = false;
        } else if (a == "--tag") {
            auto p = split(next(i), ':', 3);
            if (p.size() < 2) throw UsageError("--tag wants NAME:KEY[:FOR]");
            index.tags.push_back({p[0], p[1], p.size() > 2 ? p[2] : std::string()});
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else if (a.find('=') != std::string::npos) {
            assignments.push_back(a);
        } else {
            throw UsageError("expected NAME=VALUE, got " + a);
        }
    }
    if (file.empty()) throw UsageError("no table file given");
    if (table.fields.empty()) table.fields.push_back({"UPDDIR", 'C', 40});

    for (const std::string& a : assignments) {
        if (a == "\n") {
            table.records.emplace_back();
            continue;
        }
        if (table.records.empty()) table.records.emplace_back();
        DbfRecord& record = table.records.back();
        if (a == "\x01") {
            record.delete_flag = '*';
            continue;
        }
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        size_t field = 0;
        while (field < table.fields.size() && !iequals(table.fields[field].name, name))
            ++field;
        if (field == table.fields.size()) throw UsageError("no field " + name);
        record.values.resize(table.fields.size());
        record.values[field] = a.substr(eq + 1);
    }

    if (!index.tags.empty()) {
        table.table_flags |= 0x01;
        std::filesystem::path cdx = file;
        cdx.replace_extension(".CDX");
        write_bytes(cdx, cdx_bytes(index));
    }
    write_bytes(file, dbf_bytes(table));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "dbfwrite: " << e.what() << "\n(see the comment at the top of dbfwrite.cpp)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "dbfwrite: " << e.what() << "\n";
        return 1;
    }
}
