// GBK byte rules: a lead byte 0x81-0xFE starts a two-byte character, anything else stands alone.
#include "runtime/core/Gbk.h"

namespace vesk {

std::size_t GbkCutPoint(std::span<const std::uint8_t> text, std::size_t maxBytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t width =
            GbkCharWidth({reinterpret_cast<const char*>(text.data()), text.size()}, at);
        if (at + width > maxBytes) break;
        at += width;
    }
    return at;
}

std::size_t GbkCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += GbkCharWidth(text, i)) ++count;
    return count;
}

}  // namespace vesk
