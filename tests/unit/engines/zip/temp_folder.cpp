/*
 * Helpers that set up files, run shell commands and inspect what an extraction left behind. A
 * failed write throws, whereas a file that cannot be opened for reading yields a marker text, so a
 * comparison fails visibly.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace vorn::zip::test {

void write_file(const std::filesystem::path& file, const std::string& content) {
    // Lets tests name files in folders that do not exist yet.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int run_shell(const std::string& command) {
    int status = std::system(command.c_str());
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool is_temporary_file_name(const std::string& name) {
    // Only the start and end are checked, not the digits between.
    return name.rfind(".dz", 0) == 0 && name.size() > 4 && name.ends_with(".tmp");
}

int count_temporary_files(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (is_temporary_file_name(e.path().filename().string())) ++count;
    return count;
}

} // namespace vorn::zip::test
