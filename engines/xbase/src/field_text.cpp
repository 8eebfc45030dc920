/*
 * Turns a field's stored bytes into display text, masking the value when the table is encrypted.
 */
#include "field_text.h"

#include <algorithm>

namespace vorn::xbase {

std::string field_text(std::span<const uint8_t> stored, bool encrypted) {
    if (encrypted) return std::string(stored.size(), '*');
    auto end = std::find(stored.begin(), stored.end(), uint8_t{0});
    auto value = std::span<const uint8_t>(stored.begin(), end);
    // Tested before the trim, which strips blanks alone and would let a field of tabs through.
    if (std::all_of(value.begin(), value.end(), [](uint8_t c) { return c <= 32; })) return {};
    while (!value.empty() && value.back() == ' ')
        value = value.first(value.size() - 1);
    return std::string(value.begin(), value.end());
}

} // namespace vorn::xbase
