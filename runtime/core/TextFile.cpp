// Encoding detection and line splitting. LF (0x0A) never occurs inside a UTF-8 or GBK character, so both split
// on the byte; UTF-16 splits on the unit and becomes UTF-8, with a lone surrogate marking its line invalid.
#include "runtime/core/TextFile.h"

namespace vesk {

// Shifts bind tighter than & and |, so each byte takes its six bits before the marker is set.
// U+20AC takes the three-byte branch: E0|2, 80|02, 80|2C gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

void SplitBytes(std::string_view text, TextFile& file) {
    std::size_t start = 0;
    // The bound is inclusive so that an empty text, and the empty rest after a final LF, still get
    // a pass in which the next test decides about them.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A final LF ends its line and opens no new one: "a\n" gives one line and "a\n\n" two. An
        // empty text still gives one empty line, so the list is never empty.
        if (!(last && line.empty() && !file.lines.empty())) {
            const bool valid = file.encoding == TextEncoding::Gbk ? IsValidGbk(line) : IsValidUtf8(line);
            file.lines.push_back({std::string(line), valid});
            // Taken after the push, so the size is already this line's 1-based number.
            if (file.nulLine == 0 && line.find('\0') != std::string_view::npos) file.nulLine = file.lines.size();
        }
        if (last) break;
        start = end + 1;
    }
}

void SplitUtf16(ByteView units, TextFile& file) {
    TextLine line;
    bool any = false;
    const std::size_t count = units.size() / 2;
    // Little-endian: the low byte comes first, so 41 00 reads as 0x0041.
    auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(units[2 * i] | units[2 * i + 1] << 8); };
    auto finish = [&] {
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        file.lines.push_back(std::move(line));
        // Also resets valid to true, so a bad unit marks only its own line.
        line = {};
    };
    for (std::size_t i = 0; i < count; ++i) {
        any = true;
        std::uint32_t u = unit(i);
        if (u == '\n') {
            finish();
            any = false;
            continue;
        }
        // The current line is not pushed yet, hence the + 1, unlike in SplitBytes.
        if (u == 0 && file.nulLine == 0) file.nulLine = file.lines.size() + 1;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The low half is then
            // skipped, or the next pass would take it for a lone surrogate.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            line.valid = false;
            u = 0xFFFD;
        }
        AppendUtf8(line.text, u);
    }
    if (units.size() % 2 != 0) {  // half a unit at the end
        line.valid = false;
        // Forces out a line even when the odd byte follows a final LF directly, so the damage
        // shows as an invalid line.
        any = true;
    }
    if (any || file.lines.empty()) finish();
}

}  // namespace

// Reads the lead byte unchecked, so `at` must lie below s.size(). Well-formedness is settled by
// the lead's range, the range it allows the second byte, and 80-BF for the rest.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would
        // encode a surrogate. F0 and F4 below are narrowed likewise, against overlong forms and
        // values above U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut-off
    // sequence.
    if (at + length > s.size()) return 0;
    if (b(at + 1) < low || b(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (b(at + i) < 0x80 || b(at + i) > 0xBF) return 0;
    }
    return length;
}


bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceAt(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool IsValidGbk(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(bytes[at]);
        if (b <= 0x80) continue;
        if (b == 0xFF || at + 1 >= bytes.size()) return false;
        // Steps over the trail as well: it may be an ASCII value such as 0x41 and must not be
        // judged as a character of its own.
        const auto trail = static_cast<std::uint8_t>(bytes[++at]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

std::size_t Utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (char c : utf8) {
        const auto b = static_cast<std::uint8_t>(c);
        // Continuation bytes count nothing, so each character counts at its lead byte. A lead from
        // F0 up starts a four-byte character, which UTF-16 holds as a surrogate pair.
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

TextFile SplitTextFile(ByteView bytes) {
    TextFile file;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        file.encoding = TextEncoding::Utf8Bom;
        SplitBytes(text.substr(3), file);
    } else if (text.substr(0, 2) == "\xFF\xFE") {
        file.encoding = TextEncoding::Utf16Le;
        SplitUtf16(bytes.subspan(2), file);
    } else {
        // Judged over the whole text: one bad sequence anywhere makes every line GBK. Invalid
        // lines under a UTF-8 encoding therefore arise only when the file has the mark.
        file.encoding = IsValidUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Gbk;
        SplitBytes(text, file);
    }
    return file;
}

}  // namespace vesk
