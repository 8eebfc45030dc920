#include "raw_inflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <climits>

namespace vorn::zip {

// Not zeroed beyond what isal_inflate_init sets: its large history buffer is touched only as used.
RawInflater::RawInflater() : state_(new inflate_state) {
    reset();
}

RawInflater::~RawInflater() = default;

void RawInflater::reset() {
    isal_inflate_init(state_.get());
    // Raw deflate with the gzip CRC-32 kept over the output, which is the one zip stores.
    state_->crc_flag = ISAL_GZIP_NO_HDR;
}

RawInflater::Status RawInflater::inflate(const uint8_t*& input, size_t& input_size, uint8_t* output,
                                         size_t output_size, size_t& produced) {
    inflate_state& s = *state_;
    uint32_t in_now = uint32_t(std::min<size_t>(input_size, UINT32_MAX));
    s.next_in = const_cast<uint8_t*>(input);
    s.avail_in = in_now;
    s.next_out = output;
    s.avail_out = uint32_t(std::min<size_t>(output_size, UINT32_MAX));
    int rc = isal_inflate(&s);
    size_t consumed = in_now - s.avail_in;
    input += consumed;
    input_size -= consumed;
    produced = size_t(s.next_out - output);
    if (rc < 0) return Status::damaged;
    if (s.block_state == ISAL_BLOCK_FINISH) return Status::end;
    return Status::more;
}

uint32_t RawInflater::crc() const {
    return state_->crc;
}

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
    while (size > 0) {
        uint64_t n = std::min<size_t>(size, 1u << 30);
        crc = crc32_gzip_refl(crc, data, n);
        data += n;
        size -= n;
    }
    return crc;
}

} // namespace vorn::zip
