/*
 * Builds the index in one zero-filled buffer whose size is worked out first, then writes each
 * piece at a computed offset. The directory header sits at 0, followed by a header and an empty
 * leaf for each tag, the directory leaves and, if there are several, an interior root. A tag's
 * header offset serves as the record number of its directory key, which is how the directory leads
 * to the tag. The directory header is written last, when the offset of its root is settled.
 */
#include "xbase_writer/cdx_writer.h"

#include "xbase_writer/little_endian.h"

#include <algorithm>
#include <stdexcept>

namespace vorn::test {

namespace {

constexpr uint32_t kNode = 512;
constexpr uint32_t kHeader = 1024; // header and expression pool
constexpr uint16_t kDirectoryKeyLength = 10;
// Sibling value of a node that has no neighbour on that side.
constexpr uint32_t kNone = 0xFFFFFFFF;
// Leaf entries of four bytes: 24 bits record number, 4 bits duplicate count, 4 bits trailing count.
constexpr unsigned kRecordBits = 24, kDupBits = 4, kTrailBits = 4, kEntrySize = 4;

struct Key {
    std::string bytes; // full key length
    uint32_t record;
};

// Writes a header and its expression pool, which starts 512 bytes in: the key expression, a zero
// byte, the FOR clause, a zero byte. The zeros are not written but come from the buffer's initial
// fill. Lengths include them: key "name" without a FOR clause gives key length 5, FOR start 5, FOR
// length 1 and 6 bytes in total.
void put_header(std::vector<uint8_t>& out, uint32_t at, uint32_t root, uint16_t key_length, uint8_t options,
                const std::string& key, const std::string& for_clause) {
    if (key.size() + for_clause.size() + 2 > 512) throw std::invalid_argument("expressions too long");
    put_le32(out, at + cdx_at::root, root);
    put_le16(out, at + cdx_at::key_length, key_length);
    out[at + 14] = options;
    put_le16(out, at + cdx_at::for_start, static_cast<uint16_t>(key.size() + 1));
    put_le16(out, at + cdx_at::for_length, static_cast<uint16_t>(for_clause.size() + 1));
    put_le16(out, at + 508, static_cast<uint16_t>(key.size() + for_clause.size() + 2));
    put_le16(out, at + cdx_at::key_expression_length, static_cast<uint16_t>(key.size() + 1));
    std::copy(key.begin(), key.end(), out.begin() + at + 512);
    std::copy(for_clause.begin(), for_clause.end(), out.begin() + at + 512 + key.size() + 1);
}

// Packs keys, in the order given, into one node. The entries grow upwards from byte 24 while the
// key text grows down from the node's end, and the gap between them is the free space.
void put_leaf(std::vector<uint8_t>& out, uint32_t at, bool root, uint32_t left, uint32_t right,
              const std::vector<Key>& keys) {
    put_le16(out, at, root ? 0x03 : 0x02);
    put_le16(out, at + cdx_at::key_count, static_cast<uint16_t>(keys.size()));
    put_le32(out, at + cdx_at::left_sibling, left);
    put_le32(out, at + cdx_at::right_sibling, right);
    // Masks for the three parts of an entry: 0xFFFFFF, 0x0F and 0x0F.
    put_le32(out, at + 14, (1u << kRecordBits) - 1);
    out[at + 18] = (1u << kDupBits) - 1;
    out[at + 19] = (1u << kTrailBits) - 1;
    out[at + 20] = kRecordBits;
    out[at + 21] = kDupBits;
    out[at + 22] = kTrailBits;
    out[at + cdx_at::leaf_bytes_per_entry] = kEntrySize;

    size_t key_at = kNode;
    const std::string* previous = nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i].bytes;
        // Both counts stop at 15, the most that four bits hold.
        size_t trail = 0;
        while (trail < k.size() && trail < 15 && k[k.size() - 1 - trail] == ' ')
            ++trail;
        // Leading bytes shared with the previous key are not stored again. Keeping dup + trail
        // within the key length stops the two counts from overlapping, so stored cannot wrap below
        // zero. With "AB" then "AC", both padded to 10, the second key has trail 8 and dup 1 and
        // stores just the C.
        size_t dup = 0;
        while (previous && dup < 15 && dup + trail < k.size() && (*previous)[dup] == k[dup])
            ++dup;
        size_t stored = k.size() - dup - trail;
        // Room is reserved for the entries of all keys, not just those written so far, and the
        // test precedes the subtraction so that key_at cannot wrap.
        if (key_at < 24 + keys.size() * kEntrySize + stored) throw std::invalid_argument("leaf overflows");
        key_at -= stored;
        std::copy(k.begin() + static_cast<std::ptrdiff_t>(dup),
                  k.begin() + static_cast<std::ptrdiff_t>(dup + stored), out.begin() + at + key_at);
        // The record number must fit in 24 bits, or it would run into the counts. Record 2560 with
        // dup 1 and trail 8 becomes 0x81000A00.
        uint32_t entry = keys[i].record | static_cast<uint32_t>(dup << kRecordBits) |
                         static_cast<uint32_t>(trail << (kRecordBits + kDupBits));
        put_le32(out, at + 24 + static_cast<uint32_t>(i * kEntrySize), entry);
        previous = &k;
    }
    put_le16(out, at + 12, static_cast<uint16_t>(key_at - 24 - keys.size() * kEntrySize));
}

} // namespace

std::vector<uint8_t> cdx_bytes(const CdxIndex& index, CdxLayout* layout) {
    CdxLayout l;
    size_t per_leaf = std::max<size_t>(index.tags_per_leaf, 1);
    // Rounds up, with one leaf even for no tags: 31 tags at 30 per leaf need 2.
    size_t leaves = std::max<size_t>((index.tags.size() + per_leaf - 1) / per_leaf, 1);
    // A tag takes 1536 bytes, header plus leaf, so two tags end at 4096.
    uint32_t tags_end = kHeader + static_cast<uint32_t>(index.tags.size()) * (kHeader + kNode);
    std::vector<uint8_t> out(tags_end + leaves * kNode + (leaves > 1 ? kNode : 0), 0);

    std::vector<Key> keys;
    for (size_t i = 0; i < index.tags.size(); ++i) {
        const CdxTag& t = index.tags[i];
        if (t.name.size() > kDirectoryKeyLength)
            throw std::invalid_argument("tag name longer than 10: " + t.name);
        uint32_t header = kHeader + static_cast<uint32_t>(i) * (kHeader + kNode);
        uint32_t root = header + kHeader;
        uint8_t options = 0x60 | (t.for_expression.empty() ? 0 : 0x08); // compact, compound
        put_header(out, header, root, t.key_length, options, t.key_expression, t.for_expression);
        put_leaf(out, root, true, kNone, kNone, {});
        l.tag_headers.push_back(header);
        std::string name = t.name;
        // Directory keys have a fixed length; put_leaf() turns this padding back into a trailing
        // count.
        name.resize(kDirectoryKeyLength, ' ');
        keys.push_back({name, header});
    }

    for (size_t i = 0; i < leaves; ++i)
        l.directory_leaves.push_back(tags_end + static_cast<uint32_t>(i) * kNode);
    for (size_t i = 0; i < leaves; ++i) {
        auto first = keys.begin() + static_cast<std::ptrdiff_t>(std::min(i * per_leaf, keys.size()));
        auto last = keys.begin() + static_cast<std::ptrdiff_t>(std::min((i + 1) * per_leaf, keys.size()));
        // A single leaf is its own root; several are chained to their neighbours by offset.
        put_leaf(out, l.directory_leaves[i], leaves == 1, i == 0 ? kNone : l.directory_leaves[i - 1],
                 i + 1 == leaves ? kNone : l.directory_leaves[i + 1], std::vector<Key>(first, last));
    }
    if (leaves == 1) {
        l.directory_root = l.directory_leaves[0];
    } else {
        // Interior root: for each leaf its last key, that key's record number and the leaf, big-endian.
        l.directory_root = tags_end + static_cast<uint32_t>(leaves) * kNode;
        uint32_t at = l.directory_root;
        // An entry takes 18 bytes after the 12-byte node head, so at most 27 leaves fit under the
        // one interior root.
        if (12 + leaves * (kDirectoryKeyLength + 8) > kNode) throw std::invalid_argument("too many leaves");
        put_le16(out, at, 0x01);
        put_le16(out, at + cdx_at::key_count, static_cast<uint16_t>(leaves));
        put_le32(out, at + cdx_at::left_sibling, kNone);
        put_le32(out, at + cdx_at::right_sibling, kNone);
        for (size_t i = 0; i < leaves; ++i) {
            // The last leaf may be partly filled: with 31 tags at 30 per leaf, the two leaves give
            // keys 29 and 30.
            const Key& k = keys[std::min((i + 1) * per_leaf, keys.size()) - 1];
            uint32_t e = at + 12 + static_cast<uint32_t>(i) * (kDirectoryKeyLength + 8);
            std::copy(k.bytes.begin(), k.bytes.end(), out.begin() + e);
            put_be32(out, e + kDirectoryKeyLength, k.record);
            put_be32(out, e + kDirectoryKeyLength + 4, l.directory_leaves[i]);
        }
    }
    // The directory's own pool is empty: it is no tag.
    put_header(out, 0, l.directory_root, kDirectoryKeyLength, 0xE0, "", "");
    // Copied out at the very end, so a throw leaves the caller's layout untouched.
    if (layout) *layout = l;
    return out;
}

} // namespace vorn::test
