// A field's value as text: the rule the data layer's "value as text" relies on.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vorn::xbase {

// The bytes as stored over the declared width, cut at the first NUL, trailing blanks (32) removed;
// nothing but codes <= 32 gives "". An encrypted table cannot be read without a password, so each
// position shows as '*'.
std::string field_text(std::span<const uint8_t> stored, bool encrypted);

} // namespace vorn::xbase
