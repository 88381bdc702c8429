// Byte rules of GBK text. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vesk {

constexpr bool IsGbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Bytes of the character starting at `at` (below text.size()): 2 for a lead byte with a byte after it, else 1;
// a lead byte at the end stands alone.
constexpr std::size_t GbkCharWidth(std::string_view text, std::size_t at) {
    return IsGbkLead(static_cast<std::uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The longest prefix of at most `maxBytes` bytes that does not cut a two-byte character in half.
std::size_t GbkCutPoint(std::span<const std::uint8_t> text, std::size_t maxBytes);

// Characters of a GBK text, which are also its UTF-16 units: every GBK character is one.
std::size_t GbkCharacters(std::string_view text);

}  // namespace vesk
