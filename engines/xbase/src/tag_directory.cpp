/*
 * Reads the tag list of an index by walking a B-tree of 512-byte nodes. DirectoryReader takes the
 * key length and root from the first header, goes down the leftmost children to a leaf, then
 * follows the right-sibling links. Each leaf entry is unpacked into a key and an offset, and
 * read_tag makes an IndexTag from the header found there. A failed check gives up the whole list,
 * so callers get no partial one.
 */
#include "tag_directory.h"

#include "byte_order.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_set>

namespace vorn::xbase {

namespace {

constexpr uint32_t kNodeSize = 512;
constexpr uint32_t kHeaderSize = 1024; // header and its expression pool
constexpr uint32_t kPoolSize = 512;
constexpr uint32_t kMaxKeyLength = 240;
constexpr uint8_t kCompact = 0x20;
constexpr uint16_t kLeaf = 0x02;
constexpr uint32_t kNoSibling = 0xFFFFFFFF;
// Far beyond any real directory; bounds the work a hostile file can cause.
constexpr size_t kMaxNodes = 4096;
constexpr size_t kMaxTags = 4096;
constexpr int kMaxDepth = 32;

using Node = std::array<uint8_t, kNodeSize>;

// A shift by 64 or more is undefined in C++; here it must give 0.
uint64_t shift_right(uint64_t v, unsigned bits) {
    return bits >= 64 ? 0 : v >> bits;
}

struct TagHeader {
    uint32_t root = 0;
    uint16_t key_length = 0;
    uint8_t options = 0;
};

// Checks the directory's own header and the tags' headers alike: a key length of 1 to 240, the
// compact bit set, and a root node past the first 1024 bytes and wholly inside the file.
std::optional<TagHeader> tag_header(std::span<const uint8_t> h, uint64_t file_size) {
    TagHeader t;
    t.root = le32(h, 0);
    t.key_length = le16(h, 12);
    t.options = h[14];
    if (t.key_length == 0 || t.key_length > kMaxKeyLength || !(t.options & kCompact)) return std::nullopt;
    // Widened before adding: in 32 bits a root of 0xFFFFFE00 plus 512 would wrap to 0 and pass.
    if (t.root < kHeaderSize || uint64_t{t.root} + kNodeSize > file_size) return std::nullopt;
    return t;
}

// The NUL-terminated text at [start, start + length) of the pool, which must lie inside it.
std::optional<std::string> pool_text(std::span<const uint8_t> pool, uint32_t start, uint32_t length) {
    // The first test keeps the subtraction in the second from going below zero.
    if (start > pool.size() || length > pool.size() - start) return std::nullopt;
    auto text = pool.subspan(start, length);
    auto end = std::find(text.begin(), text.end(), uint8_t{0});
    return std::string(text.begin(), end);
}

bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// One object serves one read(): seen_ is not cleared, so a second call would refuse the root as
// already visited.
class DirectoryReader {
public:
    explicit DirectoryReader(const ReadOnlyFile& file) : file_(file) {}

    std::optional<std::vector<IndexTag>> read() {
        std::array<uint8_t, kHeaderSize> header{};
        if (!file_.read_at(0, header)) return std::nullopt;
        auto dir = tag_header(header, file_.size());
        if (!dir) return std::nullopt;
        key_length_ = dir->key_length;

        uint32_t at = dir->root;
        Node node{};
        for (int depth = 0;; ++depth) {
            if (depth > kMaxDepth || !load(at, node)) return std::nullopt;
            if (le16(node, 0) & kLeaf) break;
            // Interior: entries of key, record number and child, the numbers big-endian.
            uint16_t count = le16(node, 2);
            // Entries start at byte 12. With a key length of 10 each takes 18 bytes, so 27 fit and
            // 28, ending at 516, are refused.
            if (count == 0 || 12 + size_t{count} * (key_length_ + 8) > kNodeSize) return std::nullopt;
            // Takes the first entry's child, which leads to the leftmost leaf. For a key length of
            // 10 it is read from bytes 26 to 29.
            at = be32(node, 12 + key_length_ + 4);
        }
        std::vector<IndexTag> tags;
        for (;;) {
            if (!leaf_tags(node, tags)) return std::nullopt;
            uint32_t right = le32(node, 8);
            if (right == kNoSibling) break;
            if (!load(right, node) || !(le16(node, 0) & kLeaf)) return std::nullopt;
        }
        return tags;
    }

private:
    // Reads the node at `at`; refuses a node seen before, which would be a loop.
    bool load(uint32_t at, Node& node) {
        if (at < kHeaderSize || uint64_t{at} + kNodeSize > file_.size()) return false;
        if (seen_.size() >= kMaxNodes || !seen_.insert(at).second) return false;
        return file_.read_at(at, node);
    }

    bool leaf_tags(const Node& node, std::vector<IndexTag>& tags) {
        uint16_t count = le16(node, 2);
        uint32_t record_mask = le32(node, 14);
        uint8_t dup_mask = node[18];
        uint8_t trail_mask = node[19];
        unsigned record_bits = node[20];
        unsigned dup_bits = node[21];
        unsigned trail_bits = node[22];
        unsigned entry_size = node[23];
        if (entry_size == 0 || entry_size > 8 || record_bits + dup_bits + trail_bits > entry_size * 8u)
            return false;
        size_t entries_end = 24 + size_t{count} * entry_size;
        if (entries_end > kNodeSize) return false;

        std::string previous;
        size_t key_at = kNodeSize; // keys are packed from the node's end backwards
        for (size_t i = 0; i < count; ++i) {
            uint64_t v = 0;
            for (unsigned b = 0; b < entry_size; ++b)
                v |= uint64_t{node[24 + i * entry_size + b]} << (8 * b);
            // With entry bytes 00 06 32, 16 record bits, 4 dup and 4 trail bits and masks to
            // match, v is 0x320600: record is 0x0600 (1536), dup 2, trail 3. A key length of 10
            // then leaves 5 stored bytes.
            uint32_t record = static_cast<uint32_t>(v & record_mask);
            size_t dup = shift_right(v, record_bits) & dup_mask;
            size_t trail = shift_right(v, record_bits + dup_bits) & trail_mask;
            // previous is empty for the first entry, so its dup must be 0. The sum test keeps
            // stored from wrapping below zero.
            if (dup + trail > key_length_ || dup > previous.size()) return false;
            size_t stored = key_length_ - dup - trail;
            // Refuses key text that would overlap the entry table, and so keeps key_at from
            // wrapping in the subtraction below.
            if (key_at < entries_end + stored) return false;
            key_at -= stored;
            std::string key = previous.substr(0, dup);
            key.append(node.begin() + static_cast<std::ptrdiff_t>(key_at),
                       node.begin() + static_cast<std::ptrdiff_t>(key_at + stored));
            key.append(trail, ' ');
            // Kept at full key length, blanks included, because the next entry's dup counts bytes
            // of it.
            previous = key;

            auto tag = read_tag(key, record);
            if (!tag || tags.size() >= kMaxTags) return false;
            tags.push_back(std::move(*tag));
        }
        return true;
    }

    // In a directory leaf the record number is the byte offset of the tag's header.
    std::optional<IndexTag> read_tag(std::string name, uint32_t header_at) {
        std::array<uint8_t, kHeaderSize> h{};
        if (header_at < kHeaderSize || !file_.read_at(header_at, h)) return std::nullopt;
        auto header = tag_header(h, file_.size());
        if (!header) return std::nullopt;
        auto pool = std::span<const uint8_t>(h).subspan(kNodeSize, kPoolSize);
        auto key = pool_text(pool, 0, le16(h, 510));
        // A length of 0 gives "", which is accepted here, whereas a blank key expression is
        // refused below.
        auto for_clause = pool_text(pool, le16(h, 504), le16(h, 506));
        if (!key || !for_clause) return std::nullopt;

        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        if (name.empty() || blank(*key)) return std::nullopt;
        IndexTag tag;
        tag.name = std::move(name);
        tag.key_expression = std::move(*key);
        tag.for_expression = std::move(*for_clause);
        // The tag's own key length, not key_length_, which measures the directory's keys.
        tag.key_length = header->key_length;
        tag.options = header->options;
        tag.descending = le16(h, 502) != 0;
        return tag;
    }

    const ReadOnlyFile& file_;
    uint16_t key_length_ = 0;
    std::unordered_set<uint32_t> seen_;
};

} // namespace

std::optional<std::vector<IndexTag>> read_tag_directory(const ReadOnlyFile& index) {
    return DirectoryReader(index).read();
}

} // namespace vorn::xbase
