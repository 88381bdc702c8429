// Writes the fuzz targets' seed corpus: small captures that look like a game table, and the odd headers
// the readers must survive, each behind the argument bytes its target expects.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/recognition_bmp_builder.h"

using namespace vesk::recognition;
using namespace vesk::recognition::fixtures;

namespace {

// Set once by main before the first Write, which builds each seed's path from it.
std::filesystem::path root;

// A felt-green table with a darker border, a lighter button and the probe colour the tool waits for.
Picture Table(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // The low byte cycles every 3 columns and the second byte every 2 rows, so
            // neighbouring felt pixels differ slightly and a search cannot match on one flat
            // colour.
            p.at(x, y) = border ? 0x00103018 : 0x00205A2C + Color(x % 3) + (Color(y % 2) << 8);
        }
    // The button stops short of the last row and column to leave the border whole: at 13 x 6 it
    // fills columns 4 to 7 of rows 3 and 4, at 1 x 1 nothing.
    for (int y = h / 2; y < h / 2 + 2 && y < h - 1; ++y)
        for (int x = w / 3; x < w / 3 + 4 && x < w - 1; ++x) p.at(x, y) = 0x00D8E8F0;
    // A table 1 wide would give column -1, so column 0 is used; the 1 x 1 table is therefore just
    // the probe pixel.
    p.at(w - 2 > 0 ? w - 2 : 0, h / 3) = 0x00620067;
    return p;
}

// The part of a picture from (x, y), w by h, as a picture of its own.
Picture Cut(const Picture& from, int x, int y, int w, int h) {
    Picture p(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) p.at(i, j) = from.at(x + i, y + j);
    return p;
}

// Chained calls append in call order, little-endian as the targets read them, so each chain must
// follow its target's input layout exactly. Nothing marks a field's type: a missing or extra one
// shifts all that follows.
struct Args {
    Bytes bytes;
    Args& i32(std::int32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i))); return *this; }
    Args& u16(std::uint16_t v) { bytes.push_back(std::uint8_t(v)); bytes.push_back(std::uint8_t(v >> 8)); return *this; }
    Args& u8(std::uint8_t v) { bytes.push_back(v); return *this; }
    Args& raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
};

// Binary mode matters: on Windows a text stream would turn each 0x0A byte into two.
void Write(const char* target, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes WithLength(Bytes b, std::size_t length, std::uint8_t fill = 0x40) {
    b.resize(length, fill);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus <folder>\n");
        return 2;
    }
    root = argv[1];
    const Picture table = Table(13, 6), square = Table(8, 4), narrow = Table(3, 4);
    const Bytes capture32 = Encode(table, 32), capture24 = Encode(table, 24), unpadded24 = Encode(table, 24, Rows::unpadded);
    // A 3-pixel row takes 9 bytes padded to 12, as many as three 32-bit pixels. The file's length
    // alone thus makes narrow24 look like a 32-bit bitmap.
    const Bytes square24 = Encode(square, 24), narrow24 = Encode(narrow, 24);
    // 70 bytes leave 16 after the 54-byte header, four 32-bit pixels where the header promises
    // 65535 x 65535.
    const Bytes huge = WithLength(Header(65535, 65535, 32, 0), 70);
    Bytes topDown = Encode(Table(5, 3), 32);   // a negative height field reads as a large height
    // -3 is stored as FD FF FF FF, and its low 16 bits read as 65533, the y that the top_down
    // pixel seed asks for.
    Put32(topDown, 22, std::uint32_t(-3));
    // In wide_field 65537 is 0x10001, so its low 16 bits give a width of 1; 62 bytes then hold
    // exactly that 1 x 2 image at 4 bytes a pixel.
    const std::pair<const char*, Bytes> bitmaps[] = {
        {"capture32", capture32}, {"capture24", capture24}, {"unpadded24", unpadded24}, {"square24", square24},
        {"narrow24", narrow24}, {"header_only", Header(13, 6, 24, 0)}, {"one_pixel", Encode(Table(1, 1), 32)},
        {"huge_header", huge}, {"top_down", topDown}, {"wide_field", WithLength(Header(65537, 2, 32, 0), 62)}};
    for (const auto& [name, bytes] : bitmaps) Write("bitmap_info", name, bytes);

    Write("bitmap_pixel", "capture32_top_left", Args().i32(0).i32(1).u8(4).raw(capture32).bytes);
    Write("bitmap_pixel", "capture24_bottom_right", Args().i32(12).i32(6).u8(3).raw(capture24).bytes);
    // Rows count from 1 here and x may equal the width: (13, 2) runs on to column 0 of row 1, (6 -
    // 2) * 13 + 13 = 65 pixels into the data.
    Write("bitmap_pixel", "unpadded24_row_above", Args().i32(13).i32(2).u8(3).raw(unpadded24).bytes);
    Write("bitmap_pixel", "narrow24_as_32", Args().i32(2).i32(3).u8(3).raw(narrow24).bytes);
    Write("bitmap_pixel", "huge_bottom_left", Args().i32(0).i32(65535).u8(4).raw(huge).bytes);
    Write("bitmap_pixel", "top_down", Args().i32(1).i32(65533).u8(4).raw(topDown).bytes);

    const Bytes pixels32(capture32.begin() + 54, capture32.end());
    // Pixels 20 to 26 of 13-pixel rows: the needle runs over a row's end into pixel 26, the first
    // of the next row.
    const Bytes needle(capture32.begin() + 54 + 4 * 20, capture32.begin() + 54 + 4 * 27);
    // 21 and 29 are each 1 away from 20 and 30, so tolerance 1 just finds the needle at position
    // 2, counted from 1.
    Write("byte_search", "worked_case", Args().i32(1).i32(1).u16(2).u16(7).raw({21, 29}).raw({10, 20, 30, 40}).bytes);
    Write("byte_search", "pixels_exact", Args().i32(0).i32(0).u16(std::uint16_t(needle.size())).u16(52).raw(needle).raw(pixels32).bytes);
    // The target splits the row shape into 1 + shape % 97 bytes a row and shape / 97 % 4 of gap:
    // 39 + 97 gives rows of 40 with a gap of 1.
    Write("byte_search", "pixels_fuzzy", Args().i32(30).i32(2).u16(std::uint16_t(needle.size())).u16(39 + 97).raw(needle).raw(pixels32).bytes);
    Bytes uniform(1500, 100), longNeedle(70, 100);
    // The lone 103s line up only at offset 1400 - 60 = 1340; at nearly every earlier start 69 of
    // the 70 bytes agree, so a search must not settle for a partial match.
    uniform[1400] = 103;
    longNeedle[60] = 103;
    Write("byte_search", "uniform_long_needle", Args().i32(1).i32(0).u16(70).u16(3 * 97 + 96).raw(longNeedle).raw(uniform).bytes);

    struct Search { const char* name; Bytes bitmap; Picture image; int bits; std::int32_t tolerance; bool given; int x, y; };
    const Search searches[] = {
        {"capture32_button", capture32, Cut(table, 4, 2, 4, 2), 32, 0, false, 0, 0},
        {"capture32_after_start", capture32, Cut(table, 1, 1, 3, 1), 32, 1, true, 2, 4},
        {"capture24_padded_rows", capture24, Cut(table, 9, 3, 5, 2), 24, 0, false, 0, 0},
        {"capture24_fuzzy", capture24, Cut(table, 2, 4, 6, 1), 24, 3, true, 1, 5},
        {"unpadded24", unpadded24, Cut(table, 0, 1, 2, 2), 24, 0, true, 12, 1},
        {"square24_other_depth", square24, Cut(square, 1, 1, 3, 2), 32, 0, false, 0, 0},
        {"below_the_bitmap", capture32, Cut(table, 3, 3, 2, 2), 32, 0, true, 1, 9},
    };
    for (const Search& s : searches) {
        const Bytes image = Encode(s.image, s.bits);
        Write("image_search", s.name, Args().i32(s.tolerance).u8(s.given).i32(s.x).i32(s.y)
                                          .u16(std::uint16_t(image.size())).raw(image).raw(s.bitmap).bytes);
        // The colour comes from the image itself, so it occurs in the bitmap; capture32_button
        // yields the button's 0x00D8E8F0.
        const Color color = s.image.at(0, s.image.height - 1);
        Write("color_search", s.name, Args().i32(std::int32_t(color)).i32(s.tolerance).u8(s.given).i32(s.x).i32(s.y)
                                          .raw(s.bitmap).bytes);
    }
    // With the flag at 0 the start point is ignored, but its eight bytes must still be there or
    // the bitmap would be read from the wrong place.
    Write("color_search", "probe_colour", Args().i32(0x00620067).i32(0).u8(0).i32(0).i32(0).raw(capture24).bytes);
    // 0x00404040 matches the fill bytes WithLength put after the huge header.
    Write("color_search", "huge_header", Args().i32(0x00404040).i32(1).u8(1).i32(1).i32(65534).raw(huge).bytes);

    // Settings files as editors save them: UTF-8 with and without a BOM, UTF-16LE, GBK, and a refused title.
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string table2 = "\xE7\x99\xBE\xE4\xBA\xBA\xE7\x89\x9B\xE7\x89\x9B \xEF\xBC\xBB 1000\xE5\x85\xA5\xE5\x9C\xBA - "
                               "\xE7\xAC\xAC 2 \xE6\xA1\x8C \xEF\xBC\xBD";
    Write("table_settings", "utf8_bom", text("\xEF\xBB\xBF[Table]\r\nTitle=" + table2 + "\r\n"));
    Write("table_settings", "utf8_comments", text("; x\n# y\n[other]\nTitle=a\n[ TABLE ]\n title = \" q \" \n"));
    Bytes utf16 = {0xFF, 0xFE};
    for (char c : std::string("[Table]\r\nTitle=\x2C\x67 2\r\n")) utf16.insert(utf16.end(), {std::uint8_t(c), 0});
    Write("table_settings", "utf16", utf16);
    // 0xB0 cannot begin a UTF-8 character, so these bytes are not valid UTF-8.
    Write("table_settings", "gbk", text("[Table]\r\nTitle=\xB0\xD9\xC8\xCB\xC5\xA3\xC5\xA3 \xA3\xDB 1000 \xA3\xDD\r\n"));
    Write("table_settings", "empty_title", text("[Table]\r\nTitle=\r\n"));

    // Alert addresses and bodies as the services' guides write them, with a notice's title and text to put in.
    auto alert = [&](const std::string& title, const std::string& words, const std::string& tmpl) {
        // Both lengths count bytes, not characters; the template needs none, as it takes whatever
        // is left.
        return Args().u16(std::uint16_t(title.size())).u16(std::uint16_t(words.size())).raw(text(title + words + tmpl)).bytes;
    };
    const std::string closed = "\xE6\xB8\xB8\xE6\x88\x8F\xE6\xA1\x8C\xE5\xB7\xB2\xE5\x85\xB3\xE9\x97\xAD";  // 游戏桌已关闭
    const std::string notice = "\xE2\x80\x9C" + table2 + "\xE2\x80\x9D \"quoted\"\n\\ \xF0\x9F\x98\x80";
    Write("alert", "server_chan", alert(closed, notice, "https://sctapi.ftqq.com/SCT1KEY.send?title={title}&desp={text}"));
    Write("alert", "json_body", alert(closed, notice, "{\"msgtype\":\"text\",\"text\":{\"content\":\"{title}\\n{text}\"}}"));
    Write("alert", "localhost_port", alert("t", "x y", "http://127.0.0.1:8080/hook?t={title}#{text}"));
    Write("alert", "unknown_placeholder", alert("t", "x", "https://h/?t={desp}&u={title"));
    // The texts hold a stray lead byte, control characters, an encoded surrogate and a cut-off
    // four-byte character; the address has an upper-case scheme, the highest port and no path
    // before its query.
    Write("alert", "invalid_utf8", alert("\xFF\xC3(\x01\x7F", "\xED\xA0\x80\xF0\x9F\x98", "HTTPS://Example.COM:65535?x={text}"));
    // The four-byte character is the 2000th, so the cut must keep it whole and drop only the b.
    // The literal is split because \x80b would read as one longer hex escape.
    Write("alert", "cut_at_2000", alert("t", std::string(1999, 'a') + "\xF0\x9F\x98\x80" "b", "https://h/{text}"));
    return 0;
}
