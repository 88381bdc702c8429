// VeskAutoPlay.ini read from its bytes in every encoding the player's editor may save, the file written back,
// the notices for a refused file; the menu's table items; the table chosen in the tooltip and notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/core/PlayStatus.h"
#include "automation/core/TableSettings.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {
namespace {

// Table 2 of the 5000-entry room, as each encoding writes it.
const std::string table2Utf8 = "\xE7\x99\xBE\xE4\xBA\xBA\xE7\x89\x9B\xE7\x89\x9B \xEF\xBC\xBB 5000\xE5\x85\xA5\xE5\x9C\xBA - "
                               "\xE7\xAC\xAC 2 \xE6\xA1\x8C \xEF\xBC\xBD";
// These bytes depend on the build's execution character set, while the UTF-8 copy above is spelled
// in escapes and stays the same in any build. The expected notice and menu texts further down are
// plain literals too and rely on the same setting.
const std::string table2Gbk = "百人牛牛 ［ 5000入场 - 第 2 桌 ］";  // compiled to GBK
const std::string bom = "\xEF\xBB\xBF";

// Copies exactly the bytes of the view. A plain literal passed here ends at its first NUL, so the
// case with NULs inside builds a std::string with an explicit length of 8.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// UTF-16LE with its byte-order mark, from UTF-8 (BMP characters only, which is all these files hold).
Bytes Utf16(std::string_view utf8) {
    // FF FE is the little-endian mark, so the low byte of each unit must be written first below.
    Bytes out = {0xFF, 0xFE};
    // The loop header has no increment: i moves on by n, the length of the sequence just decoded.
    for (std::size_t i = 0; i < utf8.size();) {
        // Without the cast a byte such as E7 may be negative where char is signed, and the
        // comparisons with 0xE0 and 0xC0 would take it for ASCII.
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        std::uint32_t cp = b;
        std::size_t n = 1;
        // Every lead byte from E0 up is taken as the start of three bytes, and continuation bytes
        // are read unchecked. The input must therefore be valid UTF-8 without four-byte sequences.
        if (b >= 0xE0) {
            // The lead byte gives four bits and each continuation six. E7 99 BE becomes 7000 | 640
            // | 3E = 767E, which is then stored as 7E 76.
            cp = (b & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (b >= 0xC0) {
            cp = (b & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        out.push_back(static_cast<std::uint8_t>(cp));
        out.push_back(static_cast<std::uint8_t>(cp >> 8));
        i += n;
    }
    return out;
}

using F = SettingsFault;
using E = TextEncoding;

struct Case {
    const char* name;
    Bytes file;
    // Empty means that the file names no usable table, which is the default table and not by
    // itself a fault.
    std::optional<std::string> title;
    F fault = F::None;
    // Counted from 1. With a fault it is the line of the fault, even if a later title was
    // accepted; otherwise it is the line of the title. 0 means that no line applies.
    std::size_t line = 0;
    // Compared with one of two result fields, depending on the fault: see the end of the loop.
    E encoding = E::Utf8;
};

TEST(TableSettings, FilesYieldTheirTitleOrTheDefaultWithTheLineAndTheReason) {
    // One character more than the longest title accepted; the rows with 255 characters hold the
    // other side of the limit.
    const std::string over = std::string(256, 'x');
    Bytes nearLimit = B(bom + "[Table]\r\nTitle=" + table2Utf8 + "\r\n");
    // The padding follows the title's line end, so it forms a line of blanks and can't change the
    // title. The size is then exactly the limit, which must still be accepted.
    nearLimit.resize(settingsFileLimit, ' ');
    Bytes overLimit = nearLimit;
    // The same text with one more blank: only the size can cause the refusal, and the title that
    // was readable before must not be returned.
    overLimit.push_back(' ');
    const Case cases[] = {
        {"UTF-8 with a BOM, CRLF", B(bom + "[Table]\r\nTitle=" + table2Utf8 + "\r\n"), table2Utf8, F::None, 2},
        {"UTF-8 without a BOM, LF", B("[Table]\nTitle=" + table2Utf8 + "\n"), table2Utf8, F::None, 2},
        {"UTF-16LE with a BOM", Utf16("[Table]\r\nTitle=" + table2Utf8 + "\r\n"), table2Utf8, F::None, 2},
        {"GBK", B("[Table]\r\nTitle=" + table2Gbk + "\r\n"), table2Gbk, F::None, 2, E::Gbk},
        {"names in any case, spaces around", B("  [ tAbLe ]  \r\n  TITLE  =  abc  \r\n"), "abc", F::None, 2},
        {"comments, blank lines, other sections and keys",
         B("; note\r\n\r\n# another\r\n[Other]\r\nTitle=no\r\n[Table]\r\nWidth=3\r\n\r\nTitle=yes\r\nTitle=second\r\n"),
         "yes", F::None, 9},
        {"a key before any section is not the table's", B("Title=no\r\n"), std::nullopt},
        {"quotes keep spaces", B("[Table]\r\nTitle=\" a \"\r\n"), " a ", F::None, 2},
        {"no last line end", B("[Table]\r\nTitle=abc"), "abc", F::None, 2},
        {"empty file", B(""), std::nullopt},
        {"missing key", B(bom + "[Table]\r\nOther=1\r\n"), std::nullopt},
        {"missing section", B("[Tables]\r\nTitle=abc\r\n"), std::nullopt},
        {"empty title", B("[Table]\r\nTitle=  \r\n"), std::nullopt, F::EmptyTitle, 2},
        {"empty quotes", B("[Table]\r\n\r\nTitle=\"\"\r\n"), std::nullopt, F::EmptyTitle, 3},
        {"a bad first title costs that line only", B("[Table]\r\nTitle=  \r\nTitle=b\r\n"), "b", F::EmptyTitle, 2},
        {"255 characters", B("[Table]\r\nTitle=" + std::string(255, 'x')), std::string(255, 'x'), F::None, 2},
        {"256 characters", B("[Table]\r\nTitle=" + over), std::nullopt, F::TitleTooLong, 2},
        {"255 GBK characters are 510 bytes",
         B("[Table]\r\nTitle=" + [] { std::string s; for (int i = 0; i < 255; ++i) s += "桌"; return s; }()),
         [] { std::string s; for (int i = 0; i < 255; ++i) s += "桌"; return s; }(), F::None, 2, E::Gbk},
        {"invalid UTF-8 after a BOM", B(bom + "[Table]\r\nTitle=a\xC3(\r\n"), std::nullopt, F::TitleNotText, 2,
         E::Utf8Bom},
        {"invalid bytes elsewhere after a BOM do not matter", B(bom + "; \xFF\r\n[Table]\r\nTitle=a\r\n"), "a",
         F::None, 3},
        {"invalid GBK", B("[Table]\r\nTitle=\xB0\x20x\r\n"), std::nullopt, F::TitleNotText, 2, E::Gbk},
        {"a lone surrogate in UTF-16", Bytes{0xFF, 0xFE, '[', 0, 'T', 0, 'a', 0, 'b', 0, 'l', 0, 'e', 0, ']', 0, '\n', 0,
                                            'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0, '=', 0, 0x00, 0xD8, 'x', 0},
         std::nullopt, F::TitleNotText, 2, E::Utf16Le},
        {"a control character", B("[Table]\r\nTitle=a\tb\r\n"), std::nullopt, F::TitleControl, 2},
        {"a NUL: UTF-16 without its BOM is no text we read", B(std::string("[\0T\0a\0b\0", 8)), std::nullopt,
         F::NotText, 1},
        {"at the size limit", nearLimit, table2Utf8, F::None, 2},
        {"one byte over it", overLimit, std::nullopt, F::TooLarge, 0},
        {"GBK with a ']' as a pair's second byte is no section", B("[Table]\r\n[\x81]\r\nTitle=abc\r\n"), "abc",
         F::None, 3, E::Gbk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableSettings read = ReadTableSettings(View(c.file));
        EXPECT_EQ(read.title, c.title);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.line, c.line);
        // fileEncoding tells how the file's bytes were taken, encoding in what form the title is
        // handed on. A UTF-16 file thus expects Utf8 in encoding, because its title comes out
        // converted, while a GBK title keeps its bytes. A row with neither a title nor
        // TitleNotText has no encoding checked.
        if (c.fault == F::TitleNotText) {
            EXPECT_EQ(read.fileEncoding, c.encoding);
        } else if (c.title) {
            EXPECT_EQ(read.encoding, c.encoding);
        }
    }
}

// A megabyte of settings-like text is refused by its size, before anything in it is read.
TEST(TableSettings, OneMegabyteIsRefusedQuickly) {
    std::string big = bom + "[Table]\r\nTitle=" + table2Utf8 + "\r\n";
    // 1 << 20 is 1,048,576 bytes. The valid title stays at the front, so a reader that looked at
    // the content before the size would return it and fail the check below.
    big.resize(1 << 20, '#');
    // A steady clock can't jump when the system time is set during the measurement.
    const auto start = std::chrono::steady_clock::now();
    const TableSettings read = ReadTableSettings(View(big));
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(read.fault, F::TooLarge);
    EXPECT_FALSE(read.title);
    // The time is printed and not asserted, so a slow machine can't fail the test. The cast fits
    // the count, whose type varies between libraries, to %lld.
    std::printf("[ figure   ] a 1 MB settings file refused in %lld us\n", static_cast<long long>(us.count()));
}

TEST(TableSettings, WrittenFileReadsBackAsWritten) {
    // Each title could be changed by a careless round trip. Outer blanks would be trimmed without
    // quotes, a title already in quotes would lose them unless a second pair is added, '=', ';'
    // and '#' must stay part of the value, and a single quote has no partner to be removed with.
    const std::string titles[] = {table2Utf8, " leading", "trailing ", "\"quoted\"", "a=b;c#d", "\"half"};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        const std::string file = TableSettingsFile(title);
        EXPECT_EQ(file.substr(0, 3), bom);
        // The first LF must come right after the first CR. If the file had no CRLF, npos + 1 would
        // wrap to 0 and the comparison would fail as well.
        EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1) << "CRLF";
        // Reading back is the real check: writer and reader have to agree on when quotes are added
        // and removed.
        EXPECT_EQ(ReadTableSettings(View(file)).title, title);
    }
    EXPECT_EQ(TableSettingsFile(table2Utf8), bom + "[Table]\r\nTitle=" + table2Utf8 + "\r\n");
    EXPECT_EQ(TableSettingsFile(std::nullopt), bom + "[Table]\r\n") << "the default: the key removed";
    // The view refers to a temporary string that lives until the end of this full expression, so
    // the result has to be examined within it.
    EXPECT_FALSE(ReadTableSettings(View(TableSettingsFile(std::nullopt))).title);
}

TEST(TableSettings, NoticesNameTheFileTheLineAndTheReason) {
    const Text chinesePath = "D:\\游戏 工具\\挂机\\VeskAutoPlay.ini";
    struct NoticeCase {
        const char* name;
        TableSettings settings;
        // The system error number shown in the text; the row for an unreadable file expects it in
        // brackets, and the others pass 0.
        std::uint32_t error;
        Text says;
    };
    // Builds settings as the reader leaves them after a dropped line. The encoding goes into
    // fileEncoding because the wording for invalid text names the encoding of the file.
    auto fault = [](F f, std::size_t line, E e = E::Utf8) {
        TableSettings s;
        s.fault = f;
        s.line = line;
        s.fileEncoding = e;
        return s;
    };
    const NoticeCase cases[] = {
        {"empty title", fault(F::EmptyTitle, 3), 0, "“" + chinesePath + "”第 3 行：游戏桌标题是空的，这一行没有读取。"},
        {"what the rest of the file holds", [&] {
             TableSettings s = fault(F::TitleControl, 2);
             s.title = "b";
             s.moreTitles = {"c"};
             s.mode = PlayMode::Background;
             return s;
         }(), 0, "第 2 行：游戏桌标题里有控制字符，这一行没有读取。\n其余的设置照旧（游戏桌 2 张，后台挂机）"},
        {"nothing else: the default table", fault(F::EmptyTitle, 2), 0, "其余的设置照旧（默认游戏桌）"},
        {"too long", fault(F::TitleTooLong, 2), 0, "第 2 行：游戏桌标题超过 255 个字符"},
        {"invalid GBK", fault(F::TitleNotText, 7, E::Gbk), 0, "第 7 行：游戏桌标题不是有效的 GBK 文本"},
        {"unreadable: no line", fault(F::Unreadable, 0), 5, "“" + chinesePath + "”：无法读取这个文件（系统错误 5）"},
        {"too large", fault(F::TooLarge, 0), 0, "：文件大于 64 KB"},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Notice notice = SettingsFaultNotice(chinesePath, c.settings, c.error);
        EXPECT_EQ(notice.cause, NoticeCause::Settings);
        // A row may give just a fragment, so this looks for it anywhere in the text.
        EXPECT_NE(notice.text.find(c.says), Text::npos) << notice.text;
        EXPECT_NE(notice.text.find("菜单“选择游戏桌”"), Text::npos);
        // The limits count characters, not bytes: a Chinese character is one here although it
        // takes two bytes in GBK.
        EXPECT_LE(GbkCharacters(notice.title), 63u);
        EXPECT_LE(GbkCharacters(notice.text), 255u);
    }
    // 3 + 300 + 17 = 320 characters, so the path alone is longer than a whole notice may be.
    const Text longPath = "C:\\" + std::string(300, 'p') + "\\VeskAutoPlay.ini";
    const Notice shortened = SettingsFaultNotice(longPath, fault(F::EmptyTitle, 1));
    EXPECT_LE(GbkCharacters(shortened.text), 255u);
    // The path is cut at its front: the ellipsis, 72 of the 300 letters and the 17 characters of
    // \"\\VeskAutoPlay.ini\" make 90. Position 0 also fixes that the notice starts with the path.
    EXPECT_EQ(shortened.text.find("“…" + std::string(72, 'p') + "\\VeskAutoPlay.ini”"), 0u) << "the end stays";
    // Two overlong paths in one notice must still leave room for the error number, which would be
    // lost if the finished text were simply cut at 255.
    const Notice notSaved = SettingsNotSavedNotice(longPath, longPath, 5);
    EXPECT_LE(GbkCharacters(notSaved.text), 255u);
    EXPECT_NE(notSaved.text.find("系统错误 5"), Text::npos);
    // Saved under %APPDATA%: the notice names the file that the next start reads, whole at its end.
    const Text appData = "C:\\Users\\" + std::string(200, 'u') + "\\AppData\\Roaming\\VeskAutoPlay\\VeskAutoPlay.ini";
    const Notice elsewhere = SettingsSavedElsewhereNotice(longPath, appData, 5);
    EXPECT_EQ(elsewhere.cause, NoticeCause::Settings);
    EXPECT_LE(GbkCharacters(elsewhere.title), 63u);
    EXPECT_LE(GbkCharacters(elsewhere.text), 255u);
    EXPECT_NE(elsewhere.text.find("系统错误 5"), Text::npos);
    // The searched part begins after the 200 letters, so the path may be shortened only before it;
    // the folders that tell the player where the file is must survive.
    EXPECT_NE(elsewhere.text.find("\\AppData\\Roaming\\VeskAutoPlay\\VeskAutoPlay.ini”，下次启动时读取它"), Text::npos)
        << elsewhere.text;
}

TEST(TableSettings, LimitsAndKeysAreReadAndABadValueCostsItsLineOnly) {
    struct Case {
        const char* name;
        std::string body;  // after "[Table]\r\nTitle=a\r\n"
        PlayLimits limits;
        // Two levels tell three states apart. An empty outer value means that no usable line was
        // read, a filled outer with an empty inner one means the player wrote None, and both
        // filled hold a key. In the rows, {} gives the first state and std::optional<HotKey>() the
        // second.
        std::optional<std::optional<HotKey>> stop, start;
        F fault;
        std::size_t line;
    };
    const HotKey ctrlF9{modControl, 0x78};
    const Case cases[] = {
        {"none", "", {}, {}, {}, F::None, 1},
        {"every limit", "[Limits]\r\nRounds=100\r\nHours=2\r\nStopAt=07:30\r\n",
         {.rounds = 100, .hours = 2, .stopAt = ClockTime{7, 30}}, {}, {}, F::None, 1},
        {"names in any case, spaces, a short hour", "[limits]\r\n rounds = 5 \r\nSTOPAT= 7:05\r\n",
         {.rounds = 5, .stopAt = ClockTime{7, 5}}, {}, {}, F::None, 1},
        {"0 and empty are none", "[Limits]\r\nRounds=0\r\nHours=\r\nStopAt=\r\n", {}, {}, {}, F::None, 1},
        {"the largest values", "[Limits]\r\nRounds=100000\r\nHours=72\r\nStopAt=23:59\r\n",
         {.rounds = 100000, .hours = 72, .stopAt = ClockTime{23, 59}}, {}, {}, F::None, 1},
        {"rounds too many, the rest kept", "[Limits]\r\nRounds=100001\r\nHours=1\r\n", {.hours = 1}, {}, {},
         F::BadRounds, 4},
        {"rounds negative", "[Limits]\r\nRounds=-5\r\n", {}, {}, {}, F::BadRounds, 4},
        {"rounds not a number", "[Limits]\r\nRounds=50局\r\n", {}, {}, {}, F::BadRounds, 4},
        {"hours over three days", "[Limits]\r\nHours=73\r\n", {}, {}, {}, F::BadHours, 4},
        {"hours in parts", "[Limits]\r\nHours=1.5\r\n", {}, {}, {}, F::BadHours, 4},
        {"no such time", "[Limits]\r\nStopAt=24:00\r\n", {}, {}, {}, F::BadStopAt, 4},
        {"minutes past 59", "[Limits]\r\nStopAt=07:60\r\n", {}, {}, {}, F::BadStopAt, 4},
        {"a time without minutes", "[Limits]\r\nStopAt=7\r\n", {}, {}, {}, F::BadStopAt, 4},
        {"keys", "[Keys]\r\nStop=ctrl+F9\r\nStart=None\r\n", {}, std::optional<HotKey>(ctrlF9),
         std::optional<HotKey>(), F::None, 1},
        {"a key alone would take a letter from every program", "[Keys]\r\nStop=S\r\nStart=Alt+1\r\n", {}, {},
         std::optional<HotKey>(HotKey{modAlt, '1'}), F::BadKey, 4},
        {"the first bad line is named", "[Keys]\r\nStop=Ctrl+\r\n[Limits]\r\nHours=99\r\n", {}, {}, {},
         F::BadKey, 4},
        {"other sections' keys mean nothing here", "[Play]\r\nRounds=abc\r\n[Other]\r\nStop=?\r\n", {}, {}, {},
         F::None, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The joined string is gone after this statement while the result is used below, so the
        // result must not refer into the text it was read from.
        const TableSettings read = ReadTableSettings(View("[Table]\r\nTitle=a\r\n" + c.body));
        EXPECT_EQ(read.title, "a") << "the table is kept";
        EXPECT_EQ(read.limits, c.limits);
        EXPECT_EQ(read.stopKey, c.stop);
        EXPECT_EQ(read.startKey, c.start);
        EXPECT_EQ(read.fault, c.fault);
        // Without a fault the reader reports the line of the title, which is 2 here, so the 1 in
        // those rows is not an expected value.
        if (c.fault != F::None) {
            EXPECT_EQ(read.line, c.line);
        }
    }
}

TEST(TableSettings, LimitsAndTheKeysThePlayerWroteAreWrittenBack) {
    SettingsToWrite settings;
    settings.utf8Titles = {"a"};
    EXPECT_EQ(SettingsFile(settings).find("[Limits]"), std::string::npos) << "no limit, no section";
    EXPECT_EQ(SettingsFile(settings).find("[Keys]"), std::string::npos) << "default keys, no section";
    // Hours = 0 means no limit and must produce no line, which is why the expected text goes
    // straight from Rounds to StopAt. The time 7:05 is padded to 07:05.
    settings.limits = {.rounds = 37, .hours = 0, .stopAt = ClockTime{7, 5}};
    settings.stopKey = std::optional<HotKey>(HotKey{modControl | modShift, 0x7B});
    // A filled outer value with nothing inside is the player's own None. Left out of the file, it
    // would turn into the default key at the next start.
    settings.startKey = std::optional<HotKey>();
    const std::string file = SettingsFile(settings);
    // One unbroken string checks the order of the sections and keys and that nothing stands
    // between them.
    EXPECT_NE(file.find("[Limits]\r\nRounds=37\r\nStopAt=07:05\r\n[Keys]\r\nStop=Ctrl+Shift+F12\r\nStart=None\r\n"),
              std::string::npos)
        << file;
    const TableSettings read = ReadTableSettings(View(file));
    EXPECT_EQ(read.fault, F::None);
    EXPECT_EQ(read.limits, settings.limits);
    EXPECT_EQ(read.stopKey, settings.stopKey);
    EXPECT_EQ(read.startKey, settings.startKey);
}

TEST(TableSettings, ADroppedLimitOrKeyLineSaysWhatHoldsInstead) {
    TableSettings s;
    s.title = "a";
    s.line = 5;
    // The first row pins the whole sentence; the others pin just what differs. A dropped limit
    // means no limit, whereas a dropped key falls back to its default, so the notice has to name
    // the default keys.
    const std::pair<F, Text> cases[] = {
        {F::BadRounds, "第 5 行：Rounds 应是 0 到 100000 的整数，这一行没有读取。\n其余的设置照旧（游戏桌 1 张）。这一项不限"},
        {F::BadHours, "Hours 应是 0 到 72 的整数"},
        {F::BadStopAt, "StopAt 应是 07:30 这样的时间"},
        {F::BadKey, "这个快捷键照默认的用（结束挂机 Ctrl+Alt+S，开始挂机 Ctrl+Alt+A）"},
    };
    for (const auto& [fault, says] : cases) {
        s.fault = fault;
        const Notice notice = SettingsFaultNotice("C:\\VeskAutoPlay.ini", s);
        EXPECT_NE(notice.text.find(says), Text::npos) << notice.text;
        EXPECT_LE(GbkCharacters(notice.text), 255u);
    }
}

// The player's address holds their service's secret key: it is read exactly as written, a mistake in it
// costs its line with the reason, and every save writes it back.
const std::string serverChan = "https://sctapi.ftqq.com/SCT123KEY.send?title={title}&desp={text}";
// In the settings file the \\n is a backslash and an n, a JSON escape, so the body stays on one
// line. The JSON braces around it must not be taken for placeholders; {title} and {text} are the
// ones meant.
const std::string dingBody = "{\"msgtype\":\"text\",\"text\":{\"content\":\"{title}\\n{text}\"}}";

TEST(TableSettings, AlertsAreReadAndABadValueCostsItsLineOnly) {
    using U = AlertUrlFault;
    struct Case {
        const char* name;
        std::string body;  // after "[Table]\r\nTitle=a\r\n"
        AlertSettings alerts;
        F fault;
        // The finer reason, used for Body as well as for Url, and None for the other faults.
        U why;
        std::size_t line;
    };
    // present records that the section was seen, even with nothing in it, so that the writer knows
    // to put it back.
    const AlertSettings none, empty{.present = true};
    const std::string chineseBody = "{\"t\":\"\xE6\x8F\x90\xE9\x86\x92 {text}\"}";  // 提醒, in UTF-8
    // An empty value and a bad one differ. \"Url=\" clears the address read before it and
    // \"NoRoundMinutes=\" gives 0, whereas 1441 is dropped and the wait keeps its default of 30. A
    // bad Url likewise leaves the good one above it in force. Quotes are removed only as an outer
    // pair; those inside a body need no escaping.
    const Case cases[] = {
        {"no section", "", none, F::None, U::None, 0},
        {"an empty section is kept for writing back", "[Alerts]\r\n", empty, F::None, U::None, 0},
        {"everything", "[Alerts]\r\nSound=1\r\nUrl=" + serverChan + "\r\nBody=" + dingBody + "\r\nNoRoundMinutes=45\r\n",
         {.sound = true, .url = serverChan, .body = dingBody, .noRoundMinutes = 45, .present = true}, F::None,
         U::None, 0},
        {"names in any case, spaces around", "[ ALERTS ]\r\n sound = 0 \r\n URL =  http://localhost:8080/x  \r\n",
         {.url = "http://localhost:8080/x", .present = true}, F::None, U::None, 0},
        {"quotes keep what is inside", "[Alerts]\r\nBody=\" {\"a\":1} \"\r\n",
         {.body = " {\"a\":1} ", .present = true}, F::None, U::None, 0},
        {"a body in Chinese, UTF-8", "[Alerts]\r\nBody=" + chineseBody + "\r\n",
         {.body = chineseBody, .present = true}, F::None, U::None, 0},
        {"empty values are none and never", "[Alerts]\r\nUrl=" + serverChan + "\r\nUrl=\r\nBody=\r\nSound=\r\nNoRoundMinutes=\r\n",
         {.noRoundMinutes = 0, .present = true}, F::None, U::None, 0},
        {"the largest wait", "[Alerts]\r\nNoRoundMinutes=1440\r\n", {.noRoundMinutes = 1440, .present = true},
         F::None, U::None, 0},
        {"a wait over a day", "[Alerts]\r\nNoRoundMinutes=1441\r\nSound=1\r\n", {.sound = true, .present = true},
         F::BadNoRoundMinutes, U::None, 4},
        {"a wait not a number", "[Alerts]\r\nNoRoundMinutes=30m\r\n", empty, F::BadNoRoundMinutes, U::None, 4},
        {"a sound neither 0 nor 1", "[Alerts]\r\nSound=2\r\n", empty, F::BadSound, U::None, 4},
        {"a sound in words", "[Alerts]\r\nSound=on\r\n", empty, F::BadSound, U::None, 4},
        {"plain http to another computer", "[Alerts]\r\nUrl=http://example.com/?t={text}\r\n", empty,
         F::BadAlertUrl, U::NotHttps, 4},
        {"no host", "[Alerts]\r\nUrl=https:///send\r\n", empty, F::BadAlertUrl, U::NoHost, 4},
        {"a placeholder mistyped", "[Alerts]\r\nUrl=https://h/?t={desp}\r\n", empty, F::BadAlertUrl,
         U::UnknownPlaceholder, 4},
        {"Chinese in the address", "[Alerts]\r\nUrl=https://h/?t=\xE6\x8F\x90\r\n", empty, F::BadAlertUrl,
         U::BadCharacter, 4},
        {"a bad address leaves the good one before it", "[Alerts]\r\nUrl=" + serverChan + "\r\nUrl=ftp://h\r\n",
         {.url = serverChan, .present = true}, F::BadAlertUrl, U::NotHttps, 5},
        {"a body's placeholder mistyped", "[Alerts]\r\nBody={\"t\":\"{titel}\"}\r\n", empty, F::BadAlertBody,
         U::UnknownPlaceholder, 4},
        {"a body over 2000 characters", "[Alerts]\r\nBody=" + std::string(2001, 'x') + "\r\n", empty,
         F::BadAlertBody, U::TooLong, 4},
        {"the first bad line is named", "[Limits]\r\nHours=99\r\n[Alerts]\r\nUrl=ftp://h\r\n",
         {.present = true}, F::BadHours, U::None, 4},
        {"other sections' keys mean nothing here", "[Play]\r\nUrl=ftp://h\r\n[Other]\r\nSound=9\r\n", none,
         F::None, U::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableSettings read = ReadTableSettings(View("[Table]\r\nTitle=a\r\n" + c.body));
        EXPECT_EQ(read.title, "a") << "the table is kept";
        EXPECT_EQ(read.alerts, c.alerts);
        EXPECT_EQ(read.fault, c.fault);
        // The reason belongs to the fault reported: where Hours=99 comes before a bad address, it
        // stays None although the address is dropped too.
        EXPECT_EQ(read.alertUrlFault, c.why);
        if (c.fault != F::None) {
            EXPECT_EQ(read.line, c.line);
        }
    }
    // A GBK file's Body would reach a service that reads UTF-8 as other characters: ASCII only there.
    const TableSettings gbk = ReadTableSettings(View("[Table]\r\nTitle=" + table2Gbk + "\r\n[Alerts]\r\nBody={\"t\":\"提醒\"}\r\nUrl=" + serverChan + "\r\nBody={\"t\":\"{text}\"}\r\n"));
    // The encoding is settled for the whole file by bytes such as those of the title, so even the
    // lines in pure ASCII belong to a GBK file.
    EXPECT_EQ(gbk.encoding, E::Gbk);
    EXPECT_EQ(gbk.fault, F::BadAlertBody);
    EXPECT_EQ(gbk.alertUrlFault, U::BadCharacter);
    EXPECT_EQ(gbk.line, 4u);
    EXPECT_EQ(gbk.alerts.url, serverChan);
    EXPECT_EQ(gbk.alerts.body, "{\"t\":\"{text}\"}");
}

TEST(TableSettings, AlertsAreWrittenBackAsReadWhenTheFileHadThem) {
    SettingsToWrite settings;
    settings.utf8Titles = {"a"};
    // present is false by default, so a player who never had the section doesn't get one from a
    // save.
    EXPECT_EQ(SettingsFile(settings).find("[Alerts]"), std::string::npos) << "no section, none written";
    settings.alerts.present = true;
    // Url and Body are left out while empty, so the two keys with defaults follow each other
    // directly.
    EXPECT_NE(SettingsFile(settings).find("[Alerts]\r\nSound=0\r\nNoRoundMinutes=30\r\n"), std::string::npos)
        << "an empty section comes back with its defaults";
    // Values the reader would change unquoted are quoted.
    const std::pair<std::string, std::string> bodies[] = {
        {dingBody, dingBody}, {"\"quoted\"", "\"\"quoted\"\""}, {" spaced ", "\" spaced \""}, {"\"half", "\"half"}};
    // The first of each pair is the value, the second its form in the file. A value already in
    // quotes gets a second pair, because the reader takes one off; a lone quote at the front is
    // left by the reader and needs none.
    for (const auto& [body, written] : bodies) {
        SCOPED_TRACE(body);
        // Assigning the whole struct leaves nothing over from the previous body. The wait of 0 has
        // to be written out, since a missing line would read back as 30.
        settings.alerts = {.sound = true, .url = serverChan, .body = body, .noRoundMinutes = 0, .present = true};
        const std::string file = SettingsFile(settings);
        EXPECT_NE(file.find("[Alerts]\r\nSound=1\r\nUrl=" + serverChan + "\r\nBody=" + written +
                            "\r\nNoRoundMinutes=0\r\n"),
                  std::string::npos)
            << file;
        const TableSettings read = ReadTableSettings(View(file));
        EXPECT_EQ(read.fault, F::None);
        EXPECT_EQ(read.alerts, settings.alerts);
    }
    // Another choice saved from what was read: the secret key is still in the file.
    const TableSettings read = ReadTableSettings(View("[Alerts]\r\nUrl=" + serverChan + "\r\n[Table]\r\nTitle=a\r\n"));
    SettingsToWrite chosen;
    chosen.utf8Titles = {"b"};
    chosen.mode = PlayMode::Background;
    // The settings to write start empty, so whoever saves a new choice must carry over the alerts
    // it read; without this line the address would be lost from the file.
    chosen.alerts = read.alerts;
    const TableSettings again = ReadTableSettings(View(SettingsFile(chosen)));
    EXPECT_EQ(again.title, "b");
    EXPECT_EQ(again.alerts.url, serverChan);
}

TEST(TableSettings, ADroppedAlertLineSaysWhyAndWhereToRead) {
    TableSettings s;
    s.title = "a";
    s.line = 5;
    struct NoticeCase {
        F fault;
        AlertUrlFault why;
        Text says;
    };
    const NoticeCase cases[] = {
        {F::BadAlertUrl, AlertUrlFault::NotHttps,
         "第 5 行：Url 必须以 https:// 开头（只有 127.0.0.1 和 localhost 可以用 http://），这一行没有读取。\n"
         "其余的设置照旧（游戏桌 1 张）。这一行不用；提醒的设置见使用说明第十八节。"},
        {F::BadAlertUrl, AlertUrlFault::BadCharacter, "Url 里有空格、控制字符或汉字，请先做 URL 编码，这一行没有读取"},
        {F::BadAlertBody, AlertUrlFault::UnknownPlaceholder, "Body 里只能用 {title} 和 {text} 两个占位符"},
        {F::BadNoRoundMinutes, AlertUrlFault::None, "NoRoundMinutes 应是 0 到 1440 的整数"},
        {F::BadSound, AlertUrlFault::None, "Sound 应是 0 或 1，这一行没有读取"},
    };
    // Again 320 characters, to be combined with each reason in turn, since the reasons differ in
    // length.
    const Text longPath = "C:\\" + std::string(300, 'p') + "\\VeskAutoPlay.ini";
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.says);
        s.fault = c.fault;
        s.alertUrlFault = c.why;
        const Notice notice = SettingsFaultNotice("C:\\VeskAutoPlay.ini", s);
        // The full wording is checked with a short path, where nothing has to be cut; the long
        // path below is used just for the length.
        EXPECT_NE(notice.text.find(c.says), Text::npos) << notice.text;
        EXPECT_NE(notice.text.find("使用说明第十八节"), Text::npos) << notice.text;
        EXPECT_LE(GbkCharacters(SettingsFaultNotice(longPath, s).text), 255u);
    }
}

TEST(TableTitles, MenuListsTheDefaultTheTableInUseAndTheOpenTablesOnce) {
    const Text def(defaultTableTitle);
    const Text t2 = "百人牛牛 ［ 1000入场 - 第 2 桌 ］", t10 = "百人牛牛 ［ 1000入场 - 第 10 桌 ］",
               t5000 = "百人牛牛 ［ 5000入场 - 第 1 桌 ］";
    struct MenuCase {
        const char* name;
        Text inUse;
        std::vector<Text> open;
        std::vector<Text> titles;
        // Index of the single item that carries the check mark.
        std::size_t checked;
    };
    // The default comes first, then the table in use, then the other open ones in natural order.
    // In the last row table 10 stands before table 2 for that reason, as by number alone 2 would
    // precede 10.
    const MenuCase cases[] = {
        {"nothing open", def, {}, {def}, 0},
        {"the default open is listed once", def, {def, t2}, {def, t2}, 0},
        {"natural order, duplicates once", t2, {t10, t5000, t2, t2, def}, {def, t2, t10, t5000}, 1},
        {"the table in use listed though it is closed", t10, {t2}, {def, t10, t2}, 1},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TableMenuItem> items = TableMenuItems(c.inUse, c.open);
        std::vector<Text> titles;
        for (std::size_t i = 0; i < items.size(); ++i) {
            titles.push_back(items[i].title);
            EXPECT_EQ(items[i].checked, i == c.checked) << i;
            // Open is judged by the list of open tables alone, so the default and the table in use
            // are listed even when they are not open.
            EXPECT_EQ(items[i].open, std::find(c.open.begin(), c.open.end(), items[i].title) != c.open.end()) << i;
        }
        EXPECT_EQ(titles, c.titles);
        // The suffix is part of the label only; the title stays exact, because it is what gets
        // chosen.
        EXPECT_EQ(items[0].label, def + "（默认）");
    }
    const std::vector<TableMenuItem> odd = TableMenuItems(def, {"A&B", std::string(100, 'x') + "桌"});
    EXPECT_EQ(odd[1].label, "A&&B") << "an & is no access key";
    // 59 letters and the ellipsis make 60 characters, cut from a title of 101.
    EXPECT_EQ(odd[2].label, std::string(59, 'x') + "…");
    EXPECT_EQ(odd[2].title, std::string(100, 'x') + "桌") << "the whole title is what is chosen";
}

TEST(TableTitles, ShortenKeepsWholeGbkCharacters) {
    // A title of exactly the limit is left alone.
    EXPECT_EQ(ShortenTitle("abc", 3), "abc");
    // The ellipsis counts towards the limit: 3 allows two characters and the mark.
    EXPECT_EQ(ShortenTitle("abcd", 3), "ab…");
    EXPECT_EQ(ShortenTitle("第二张桌子", 3), "第二…");
    // Three characters in five GBK bytes. Counting bytes could split the first Chinese character
    // and leave half of it before the ellipsis.
    EXPECT_EQ(ShortenTitle("a第二", 2), "a…");
}

// The table chosen shows in the tooltip and the notices; the default's texts stay as they were.
TEST(PlayStatus, ChosenTableShowsInTooltipAndNotFoundNamesOpenTables) {
    const Text def(defaultTableTitle);
    const Text t2 = "百人牛牛 ［ 1000入场 - 第 2 桌 ］";
    PlayStatus status(def);
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：未开始挂机");
    std::vector<Notice> notices = status.PinPressed(false, {t2, "a", "b", "c"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "未找到游戏桌“" + def + "”");
    // Four tables are open but three are named, and the closing 等 stands for the rest.
    EXPECT_NE(notices[0].text.find("目前打开的游戏桌有“" + t2 + "”、“a”、“b”等。"), Text::npos) << notices[0].text;
    EXPECT_NE(notices[0].text.find("\n要玩其中一张，请在通知区域图标的菜单“选择游戏桌”中选择它。"), Text::npos);

    EXPECT_TRUE(status.TableChosen(t2).empty());
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：未开始挂机\n游戏桌：" + t2) << "the old table's notice is over";
    Sight missing;
    missing.table = TableState::Missing;
    missing.openTables = {def};
    // Starting with the table missing gives a notice but does not end the run: the tooltip below
    // already says that play is on, with 0 rounds.
    notices = status.StartPressed(missing);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "未找到游戏桌“" + t2 + "”");
    // With a single open table the list ends in a full stop, without 等.
    EXPECT_NE(notices[0].text.find("目前打开的游戏桌有“" + def + "”。"), Text::npos) << notices[0].text;
    EXPECT_EQ(status.Tooltip(),
              "Vesk棋牌挂机辅助：挂机中，已点击 0 局\n游戏桌：" + t2 + "\n未找到游戏桌“" + t2 + "”");

    // Back to the default: the tooltip as before any choice.
    status.TableChosen(def);
    // Choosing another table during a run removes the line about the missing one but keeps the run
    // and its count.
    EXPECT_EQ(status.Tooltip(), "Vesk棋牌挂机辅助：挂机中，已点击 0 局");
}

TEST(PlayStatus, LongestChosenTitleStillFitsTheNotificationArea) {
    std::string longest;
    // 255 characters, 510 bytes in GBK, is the longest title that the settings reader accepts.
    for (int i = 0; i < 255; ++i) longest += "桌";
    PlayStatus status(longest);
    Sight missing;
    missing.table = TableState::Missing;
    // The long title appears in the notice as the missing table and again in the list of open
    // ones, so both places have to be shortened.
    missing.openTables = {longest, longest, longest, longest};
    std::vector<Notice> notices = status.StartPressed(missing);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_LE(GbkCharacters(notices[0].title), 63u);
    EXPECT_LE(GbkCharacters(notices[0].text), 255u);
    // Two digits in each part make the time as long as it can be.
    for (int i = 0; i < 3; ++i) status.RoundClicked({23, 59, 59});
    status.StopPressed();
    EXPECT_LE(GbkCharacters(status.Tooltip()), 127u) << status.Tooltip();
    // Without a problem line there is room for the table, shortened.
    PlayStatus quiet(longest);
    // The default Sight gives no problem line, so the same title now has to use the space that is
    // left instead of merely fitting.
    quiet.StartPressed({});
    for (int i = 0; i < 3; ++i) quiet.RoundClicked({23, 59, 59});
    quiet.StopPressed();
    EXPECT_LE(GbkCharacters(quiet.Tooltip()), 127u) << quiet.Tooltip();
    EXPECT_NE(quiet.Tooltip().find("\n游戏桌：桌桌"), Text::npos) << quiet.Tooltip();
    // The last four bytes are two GBK characters of two bytes each, which shows that the cut fell
    // between characters and that the ellipsis closes the text.
    EXPECT_EQ(quiet.Tooltip().substr(quiet.Tooltip().size() - 4), "桌…");
}

}  // namespace
}  // namespace vesk::automation
