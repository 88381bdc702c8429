// A small text file's bytes as lines: which encoding they are in, and whether each line is valid in it. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Bytes.h"

namespace vesk {

// UTF-8 with or without a byte-order mark, UTF-16LE with one; anything that is not valid UTF-8 is GBK.
enum class TextEncoding : std::uint8_t { Utf8, Utf8Bom, Utf16Le, Gbk };

struct TextLine {
    std::string text;  // UTF-8 for the UTF encodings (UTF-16 converted), the file's own bytes for GBK
    bool valid = true;
};

struct TextFile {
    TextEncoding encoding = TextEncoding::Utf8;
    std::vector<TextLine> lines;  // split at LF, a CR before it dropped
    std::size_t nulLine = 0;      // 1-based line of the first NUL character: no text file holds one; 0 for none
};

TextFile SplitTextFile(ByteView bytes);

bool IsValidUtf8(std::string_view bytes);
// Length of the valid UTF-8 sequence at `at`, 0 when there is none (overlong forms and surrogates included).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at);
// GBK as code page 936 reads it: ASCII, 0x80 alone, or a lead 0x81-0xFE with a trail 0x40-0xFE other than 0x7F.
bool IsValidGbk(std::string_view bytes);
// One code point as UTF-8 (no check that it is a scalar value).
void AppendUtf8(std::string& out, std::uint32_t cp);
// Characters as Windows counts them: UTF-16 units of valid UTF-8.
std::size_t Utf16Units(std::string_view utf8);

}  // namespace vesk
