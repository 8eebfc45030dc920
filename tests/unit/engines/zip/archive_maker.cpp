#include "archive_maker.h"

#include "temp_folder.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vorn::zip::test {

namespace {
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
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
    Entry e = file(std::move(name), std::move(target));
    e.kind = Entry::Kind::symlink;
    return e;
}

void make_archive(const std::filesystem::path& archive, const std::vector<Entry>& entries) {
    TempFolder work;
    std::ostringstream py;
    py << "import struct, sys, zipfile, zlib\n"
          "CP437 = set()\n"
          "utf8_or_ascii = zipfile.ZipInfo._encodeFilenameFlags\n"
          "def encode(self):\n"
          "    if self.filename in CP437: return self.filename.encode('cp437'), self.flag_bits & ~0x800\n"
          "    return utf8_or_ascii(self)\n"
          "zipfile.ZipInfo._encodeFilenameFlags = encode\n"
          "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
          "def add(name, data, kind, mode, stored, dt, cp437, upath):\n"
          "    zi = zipfile.ZipInfo(name, dt)\n"
          "    if cp437: CP437.add(name)\n"
          "    if upath:\n"
          "        u = upath.encode()\n"
          "        zi.extra = struct.pack('<HHBI', 0x7075, 5 + len(u), 1, zlib.crc32(name.encode('cp437'))) "
          "+ u\n"
          "    zi.compress_type = zipfile.ZIP_STORED if stored or kind == 'folder' else "
          "zipfile.ZIP_DEFLATED\n"
          "    if kind == 'symlink':\n"
          "        zi.create_system = 3\n"
          "        zi.external_attr = (0o120777 << 16)\n"
          "    elif kind == 'folder':\n"
          "        zi.external_attr = ((0o40000 | (mode or 0o755)) << 16) | 0x10\n"
          "    elif mode:\n"
          "        zi.create_system = 3\n"
          "        zi.external_attr = (0o100000 | mode) << 16\n"
          "    else:\n"
          "        zi.create_system = 0\n"
          "    z.writestr(zi, bytes.fromhex(data))\n";
    for (const Entry& e : entries) {
        const char* kind = e.kind == Entry::Kind::file     ? "file"
                           : e.kind == Entry::Kind::folder ? "folder"
                                                           : "symlink";
        py << "add(bytes.fromhex('" << hex(e.name) << "').decode('utf-8'), '" << hex(e.data) << "', '" << kind
           << "', " << e.unix_mode << ", " << (e.stored ? "True" : "False") << ", (" << e.year << ","
           << e.month << "," << e.day << "," << e.hour << "," << e.minute << "," << e.second << "), "
           << (e.cp437_name ? "True" : "False") << ", bytes.fromhex('" << hex(e.unicode_path)
           << "').decode())\n";
    }
    py << "z.close()\n";
    write_file(work / "make.py", py.str());
    std::string command = "python3 '" + (work / "make.py").string() + "' '" + archive.string() + "'";
    if (run_shell(command) != 0) throw std::runtime_error("python3 could not make " + archive.string());
}

void make_zeros_archive(const std::filesystem::path& archive,
                        const std::vector<std::pair<std::string, size_t>>& entries) {
    std::string command =
        "python3 -c \"import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for name, size in zip(sys.argv[2::2], sys.argv[3::2]): z.writestr(name, bytes(int(size)))\n"
        "\" '" +
        archive.string() + "'";
    for (const auto& [name, size] : entries)
        command += " '" + name + "' " + std::to_string(size);
    if (run_shell(command) != 0) throw std::runtime_error("python3 could not make " + archive.string());
}

int patch_bytes(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    if (from.size() != to.size()) throw std::invalid_argument("patch_bytes needs equal lengths");
    std::string content = read_file(file);
    int count = 0;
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
    out.resize(size);
    return out;
}

std::string random_data(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(rng());
    return out;
}

} // namespace vorn::zip::test
