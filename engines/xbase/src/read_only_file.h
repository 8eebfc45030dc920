// A regular file opened for shared reading, read at explicit offsets and never past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorn::xbase {

class ReadOnlyFile {
public:
    // Empty when the name is not a regular file that can be opened for reading.
    static std::optional<ReadOnlyFile> open(const std::string& name);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    uint64_t size() const { return size_; }

    // Fills `out` from `offset`; false when those bytes are not all in the file.
    bool read_at(uint64_t offset, std::span<uint8_t> out) const;

private:
    ReadOnlyFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace vorn::xbase
