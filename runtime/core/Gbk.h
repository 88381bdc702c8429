// Byte rules of GBK text. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vesk {

constexpr bool IsGbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// The longest prefix of at most `maxBytes` bytes that does not cut a two-byte character in half.
std::size_t GbkCutPoint(std::span<const std::uint8_t> text, std::size_t maxBytes);

// Characters of a GBK text, which are also its UTF-16 units: every GBK character is one.
std::size_t GbkCharacters(std::string_view text);

}  // namespace vesk
