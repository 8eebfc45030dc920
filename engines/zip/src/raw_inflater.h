#pragma once
// A streaming inflater for raw deflate data (ISA-L), computing the CRC-32 of what it produces. Memory
// is its fixed state, whatever the size of the stream.
#include <cstddef>
#include <cstdint>
#include <memory>

struct inflate_state;

namespace vorn::zip {

class RawInflater {
public:
    enum class Status { more, end, damaged };

    RawInflater();
    ~RawInflater();
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Starts a new stream.
    void reset();
    // Inflates from input into output. Advances input/input_size over what it consumed and sets
    // produced; returns more (call again: with more input when all of it was taken, or with room
    // when output was filled), end once the final block is out, or damaged.
    Status inflate(const uint8_t*& input, size_t& input_size, uint8_t* output, size_t output_size,
                   size_t& produced);
    uint32_t crc() const;

private:
    std::unique_ptr<inflate_state> state_;
};

// CRC-32 (as zip stores it) of data, continued from crc.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);

} // namespace vorn::zip
