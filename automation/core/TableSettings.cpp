// Windows' own profile functions would read only ANSI or UTF-16 files and know nothing of a BOM-less UTF-8
// file that Notepad of Windows 10 writes; this reader takes all of them and tells why it refuses one.
#include "automation/core/TableSettings.h"

#include <algorithm>
#include <cstdio>

#include "automation/core/NoticeTitles.h"
#include "automation/core/TableTitles.h"
#include "runtime/core/Gbk.h"

namespace vesk::automation {

namespace {

// Turns the bytes of the settings file into a TableSettings, writes chosen settings back as text,
// and words the notices about faults and saves. ReadTableSettings splits the file into lines,
// follows the section headers and hands values to the small parsers, which answer nullopt or a
// SettingsFault. The first fault is kept with its line number, and SettingsFaultNotice words it
// from there. SettingsFile mirrors the reader, so a change to quoting, key names or ranges has to
// be made on both sides. Nothing is kept between calls; the state travels in the settings structs.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Takes off one pair of quotes, and only when both ends have one; the size test keeps a lone quote
// from counting as both.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// "[name]" with the closing bracket a character of its own: in GBK, 0x5D can also be a pair's second byte.
std::optional<std::string_view> SectionName(std::string_view line, TextEncoding encoding) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    // If the cut point falls before the last byte, that byte is the second half of a pair: the
    // line has no closing bracket and is read as an ordinary line.
    if (encoding == TextEncoding::Gbk && GbkCutPoint(View(line), line.size() - 1) != line.size() - 1) {
        return std::nullopt;
    }
    return Trim(line.substr(1, line.size() - 2));
}

// For faults that end the reading before any line is parsed: the other fields keep their defaults,
// so no title is set.
TableSettings Fault(SettingsFault fault, std::size_t line, TextEncoding encoding = TextEncoding::Utf8) {
    TableSettings settings;
    settings.fault = fault;
    settings.line = line;
    settings.encoding = encoding;
    settings.fileEncoding = encoding;
    return settings;
}

bool HasControl(std::string_view title) {
    for (char c : title) {
        const auto b = static_cast<std::uint8_t>(c);
        // A byte test is enough in both title encodings: the later bytes of a UTF-8 sequence start
        // at 0x80, and a GBK second byte is at least 0x40 and never 0x7F.
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8Bom: return "UTF-8";
        case TextEncoding::Utf16Le: return "UTF-16LE";
        case TextEncoding::Gbk: return "GBK";
    }
    return "";
}

Text Reason(const TableSettings& settings, std::uint32_t systemError) {
    // The ranges are spelled out in these words, so a change to settingsFileLimit, maxLimitRounds
    // or another limit has to be made here too.
    switch (settings.fault) {
        case SettingsFault::Unreadable: return "无法读取这个文件（系统错误 " + std::to_string(systemError) + "）";
        case SettingsFault::TooLarge: return "文件大于 64 KB，不像是设置文件，没有读取";
        case SettingsFault::NotText: return "文件里有空字符，不是 UTF-8、UTF-16LE 或 GBK 文本";
        case SettingsFault::EmptyTitle: return "游戏桌标题是空的";
        case SettingsFault::TitleTooLong: return "游戏桌标题超过 255 个字符";
        case SettingsFault::TitleNotText:
            return Text("游戏桌标题不是有效的 ") + EncodingName(settings.fileEncoding) + " 文本";
        case SettingsFault::TitleControl: return "游戏桌标题里有控制字符";
        case SettingsFault::TitleNotGbk: return "游戏桌标题里有 GBK 编码没有的字符";
        case SettingsFault::BadRounds: return "Rounds 应是 0 到 100000 的整数";
        case SettingsFault::BadHours: return "Hours 应是 0 到 72 的整数";
        case SettingsFault::BadStopAt: return "StopAt 应是 07:30 这样的时间（00:00 到 23:59）";
        case SettingsFault::BadKey: return "快捷键应写成 Ctrl+Alt+S 这样，或写 None（不用快捷键）";
        case SettingsFault::BadAlertUrl: return AlertUrlFaultWords(settings.alertUrlFault);
        case SettingsFault::BadAlertBody: return AlertUrlFaultWords(settings.alertUrlFault, true);
        case SettingsFault::BadNoRoundMinutes: return "NoRoundMinutes 应是 0 到 1440 的整数（0 是不提醒）";
        case SettingsFault::BadSound: return "Sound 应是 0 或 1";
        case SettingsFault::None: break;
    }
    return "";
}

// Paths can be long; the end names the file, so the front is what goes.
Text ShortPath(std::string_view path, std::size_t maxCharacters) {
    if (GbkCharacters(path) <= maxCharacters) return Text(path);
    // One place is kept for the ellipsis: with 100 characters and a limit of 90, skip is 11, so 89
    // characters stay. maxCharacters must be at least 1, or the subtraction wraps.
    std::size_t at = 0, skip = GbkCharacters(path) - (maxCharacters - 1);
    for (std::size_t dropped = 0; dropped < skip && at < path.size(); ++dropped) {
        at += GbkCharWidth(path, at);
    }
    return "…" + Text(path.substr(at));
}

}  // namespace

namespace {

// A Title line's fault, or none.
SettingsFault TitleFault(std::string_view title, bool valid, TextEncoding titleEncoding) {
    // The order decides which fault is named, and keeps bytes that did not decode from being
    // counted as characters.
    if (!valid) return SettingsFault::TitleNotText;
    if (title.empty()) return SettingsFault::EmptyTitle;
    const std::size_t characters = titleEncoding == TextEncoding::Gbk ? GbkCharacters(title) : Utf16Units(title);
    if (characters > tableTitleLimit) return SettingsFault::TitleTooLong;
    if (HasControl(title)) return SettingsFault::TitleControl;
    return SettingsFault::None;
}

std::optional<std::int32_t> Coordinate(std::string_view text) {
    text = Trim(text);
    // 10000 needs five digits, and five hold at most 99999, so the sum below cannot overflow. A
    // sign fails the digit test.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= 10000 ? std::optional<std::int32_t>(value) : std::nullopt;
}

std::optional<Point> ProbePoint(std::string_view value) {
    // Splits at the first comma; in "1,2,3" the rest, "2,3", still holds one and fails as a
    // coordinate.
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = Coordinate(value.substr(0, comma)), y = Coordinate(value.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

// A whole number from 0 to `most`; empty is 0.
std::optional<std::uint32_t> WholeNumber(std::string_view text, std::uint32_t most) {
    if (text.empty()) return 0;
    // 100000 needs six digits. Leading zeros count too, so "0000001" is refused; a limit above
    // 999999 would need this length raised.
    if (text.size() > 6) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= most ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// A [Limits] or [Keys] line into `settings`; the fault of a bad value, else none.
SettingsFault ReadLimitOrKey(bool limits, std::string_view key, std::string_view value, TableSettings& settings) {
    // A bad value returns before its field is touched, so an earlier good line of the same key
    // stays; among good lines the last wins. An unknown key is no fault.
    if (limits && SameName(key, "Rounds")) {
        const auto rounds = WholeNumber(value, maxLimitRounds);
        if (!rounds) return SettingsFault::BadRounds;
        settings.limits.rounds = *rounds;
    } else if (limits && SameName(key, "Hours")) {
        const auto hours = WholeNumber(value, maxLimitHours);
        if (!hours) return SettingsFault::BadHours;
        settings.limits.hours = *hours;
    } else if (limits && SameName(key, "StopAt")) {
        // Empty is handled ahead of the parser and clears a time set by an earlier line.
        if (value.empty()) {
            settings.limits.stopAt.reset();
            return SettingsFault::None;
        }
        const auto at = ParseClockTime(value);
        if (!at) return SettingsFault::BadStopAt;
        settings.limits.stopAt = at;
    } else if (!limits && (SameName(key, "Stop") || SameName(key, "Start"))) {
        // Two layers: an empty outer value means the text could not be read, an empty inner one
        // means None. Storing the inner one makes the setting present, so None is not taken for
        // the default key.
        const auto hotKey = ParseHotKey(value);
        if (!hotKey) return SettingsFault::BadKey;
        (SameName(key, "Stop") ? settings.stopKey : settings.startKey) = *hotKey;
    }
    return SettingsFault::None;
}

// An [Alerts] line into `alerts`; the fault of a bad value, else none, with the reason of a bad Url or Body in
// `why`. `gbk`: the file is GBK, whose bytes a Body would carry to a service that reads UTF-8.
SettingsFault ReadAlert(std::string_view key, std::string_view value, bool gbk, AlertSettings& alerts,
                        AlertUrlFault& why) {
    if (SameName(key, "Sound")) {
        // Empty reads as 0, so a bare "Sound=" turns the sound off.
        const auto sound = WholeNumber(value, 1);
        if (!sound) return SettingsFault::BadSound;
        alerts.sound = *sound == 1;
    } else if (SameName(key, "NoRoundMinutes")) {
        const auto minutes = WholeNumber(value, maxNoRoundMinutes);
        if (!minutes) return SettingsFault::BadNoRoundMinutes;
        alerts.noRoundMinutes = *minutes;
    } else if (SameName(key, "Url") || SameName(key, "Body")) {
        const bool body = SameName(key, "Body");
        std::optional<std::string>& to = body ? alerts.body : alerts.url;
        if (value.empty()) {
            to.reset();
            return SettingsFault::None;
        }
        // Checked before `to` is assigned, so a refused value leaves what an earlier line set. For
        // a Body in a GBK file, the byte test below can replace the checker's reason with
        // BadCharacter.
        why = body ? CheckAlertBody(value) : CheckAlertUrl(value);
        const auto nonAscii = [](char c) { return (static_cast<std::uint8_t>(c) & 0x80) != 0; };
        if (body && gbk && std::any_of(value.begin(), value.end(), nonAscii)) why = AlertUrlFault::BadCharacter;
        if (why != AlertUrlFault::None) return body ? SettingsFault::BadAlertBody : SettingsFault::BadAlertUrl;
        to = std::string(value);
    }
    return SettingsFault::None;
}

// A value with a space in front, such as " A", is written as Title=" A". One already in quotes
// gets a second pair, and the reader strips just the outer one.
void AppendValue(std::string& file, std::string_view key, std::string_view value) {
    // Quoted only where the reader would otherwise change it: spaces at an end, or quotes around it.
    const bool quote = Unquote(Trim(value)) != value;
    file.append(key).append("=");
    if (quote) file += '"';
    file.append(value.data(), value.size());
    if (quote) file += '"';
    file += "\r\n";
}

}  // namespace

TableSettings ReadTableSettings(ByteView file) {
    // Exactly 65536 bytes still pass. The test comes before SplitTextFile, so an oversized file is
    // never decoded.
    if (file.size() > settingsFileLimit) return Fault(SettingsFault::TooLarge, 0);
    const TextFile text = SplitTextFile(file);
    if (text.nulLine != 0) return Fault(SettingsFault::NotText, text.nulLine, text.encoding);
    // Titles of a UTF-16LE file are handled as UTF-8; this choice sets how TitleFault counts their
    // length and what settings.encoding tells the caller.
    const TextEncoding titleEncoding = text.encoding == TextEncoding::Gbk ? TextEncoding::Gbk : TextEncoding::Utf8;
    enum class Section { Other, Table, Play, Limits, Keys, Alerts } section = Section::Other;
    TableSettings settings;
    settings.encoding = titleEncoding;
    settings.fileEncoding = text.encoding;
    // Kept apart from settings.line, which a valid Title may still set after the fault was found.
    std::size_t faultLine = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::size_t lineNumber = i + 1;
        const std::string_view line = Trim(text.lines[i].text);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (const auto name = SectionName(line, text.encoding)) {
            // An unknown name selects Other, so its keys cannot leak into the section before it. A
            // section may appear twice; its lines add to what was read.
            section = SameName(*name, "Table")    ? Section::Table
                      : SameName(*name, "Play")   ? Section::Play
                      : SameName(*name, "Limits") ? Section::Limits
                      : SameName(*name, "Keys")   ? Section::Keys
                      : SameName(*name, "Alerts") ? Section::Alerts
                                                  : Section::Other;
            if (section == Section::Alerts) settings.alerts.present = true;
            continue;
        }
        // The first equals sign splits the line, so later ones, as in an address with
        // ?title={title}, stay in the value.
        const std::size_t equals = line.find('=');  // never a GBK pair's byte: those are 0x40 and up
        if (section == Section::Other || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Unquote(Trim(line.substr(equals + 1)));
        // [Play] raises no faults: an unknown Mode is the foreground, and a malformed ProbeInView
        // leaves no point, even if an earlier line gave one.
        if (section == Section::Play) {
            if (SameName(key, "Mode")) {
                settings.mode = SameName(value, "background") ? PlayMode::Background : PlayMode::Foreground;
            } else if (SameName(key, "ProbeInView")) {
                settings.probeInView = ProbePoint(value);
            } else if (SameName(key, "FallBack")) {
                settings.mouseFallBack = SameName(value, "mouse");
            }
            continue;
        }
        if (section == Section::Limits || section == Section::Keys || section == Section::Alerts) {
            AlertUrlFault why = AlertUrlFault::None;
            const SettingsFault fault =
                section == Section::Alerts
                    ? ReadAlert(key, value, text.encoding == TextEncoding::Gbk, settings.alerts, why)
                    : ReadLimitOrKey(section == Section::Limits, key, value, settings);
            // Later faults still drop their lines but are not reported. alertUrlFault is stored
            // together with the fault it explains, so a later bad Url cannot change the reason
            // shown.
            if (fault != SettingsFault::None && settings.fault == SettingsFault::None) {
                settings.fault = fault;
                settings.alertUrlFault = why;
                faultLine = lineNumber;
            }
            continue;
        }
        if (!SameName(key, "Title")) continue;
        // A line that is no title costs that line only: the first one is named, the rest of the file is read.
        const SettingsFault fault = TitleFault(value, text.lines[i].valid, titleEncoding);
        if (fault != SettingsFault::None) {
            if (settings.fault == SettingsFault::None) {
                settings.fault = fault;
                faultLine = lineNumber;
            }
            continue;
        }
        // Titles are compared by exact bytes: the lines A, B, A, B give title A and moreTitles
        // with one B. moreTitleLines grows in step, so the same index serves both.
        if (!settings.title) {
            settings.title = std::string(value);
            settings.line = lineNumber;
        } else if (value != *settings.title && std::find(settings.moreTitles.begin(), settings.moreTitles.end(),
                                                         value) == settings.moreTitles.end()) {
            settings.moreTitles.emplace_back(value);
            settings.moreTitleLines.push_back(lineNumber);
        }
    }
    if (settings.fault != SettingsFault::None) settings.line = faultLine;
    return settings;
}

std::string TableSettingsFile(std::optional<std::string_view> utf8Title) {
    SettingsToWrite settings;
    if (utf8Title) settings.utf8Titles.emplace_back(*utf8Title);
    return SettingsFile(settings);
}

std::string SettingsFile(const SettingsToWrite& settings) {
    // The byte-order mark tells readers that the file is UTF-8. [Table] is written even with no
    // titles, which reads back as the default table.
    std::string file = "\xEF\xBB\xBF[Table]\r\n";
    for (const std::string& title : settings.utf8Titles) AppendValue(file, "Title", title);
    // Any one of the three brings the section, and Mode is then written in either case: a file
    // with just a probe point says Mode=foreground.
    if (settings.mode == PlayMode::Background || settings.probeInView || settings.mouseFallBack) {
        file += "[Play]\r\n";
        file += settings.mode == PlayMode::Background ? "Mode=background\r\n" : "Mode=foreground\r\n";
        if (const auto& p = settings.probeInView) {
            file += "ProbeInView=" + std::to_string(p->x) + "," + std::to_string(p->y) + "\r\n";
        }
        if (settings.mouseFallBack) file += "FallBack=mouse\r\n";
    }
    const PlayLimits& limits = settings.limits;
    if (limits.rounds || limits.hours || limits.stopAt) {
        file += "[Limits]\r\n";
        if (limits.rounds) file += "Rounds=" + std::to_string(limits.rounds) + "\r\n";
        if (limits.hours) file += "Hours=" + std::to_string(limits.hours) + "\r\n";
        if (const auto& at = limits.stopAt) {
            char time[8];
            // The remainders hold each field to two digits and a sign, so even "-99:-99" and its
            // NUL fit the 8 bytes.
            std::snprintf(time, sizeof time, "%02d:%02d", at->hour % 100, at->minute % 100);
            file += "StopAt=" + std::string(time) + "\r\n";
        }
    }
    if (settings.stopKey || settings.startKey) {
        file += "[Keys]\r\n";
        // The outer optional decides whether the line is written, the inner one what it says: an
        // empty inner key becomes None.
        const auto keyText = [](const std::optional<HotKey>& key) { return key ? HotKeyText(*key) : Text("None"); };
        if (settings.stopKey) file += "Stop=" + keyText(*settings.stopKey) + "\r\n";
        if (settings.startKey) file += "Start=" + keyText(*settings.startKey) + "\r\n";
    }
    // Written back as read whenever the file had it: the address holds the player's secret key, which no menu
    // could give back once a save of another choice had lost it.
    if (const AlertSettings& alerts = settings.alerts; alerts.present) {
        file += "[Alerts]\r\n";
        file += alerts.sound ? "Sound=1\r\n" : "Sound=0\r\n";
        if (alerts.url) AppendValue(file, "Url", *alerts.url);
        if (alerts.body) AppendValue(file, "Body", *alerts.body);
        file += "NoRoundMinutes=" + std::to_string(alerts.noRoundMinutes) + "\r\n";
    }
    return file;
}

Notice SettingsFaultNotice(std::string_view fileName, const TableSettings& settings, std::uint32_t systemError) {
    Text where = "“" + ShortPath(fileName, 90) + "”";
    if (settings.line == 0) {
        return MakeNotice(NoticeKind::SettingsFault, where + "：" + Reason(settings, systemError) +
                                                         "。\n需要别的游戏桌时，请在通知区域图标的菜单“选择游戏桌”中选择。");
    }
    // One line dropped: the rest of the file holds, and the player is told what of it.
    where += "第 " + std::to_string(settings.line) + " 行";
    const std::size_t tables = (settings.title ? 1 : 0) + settings.moreTitles.size();
    Text kept = tables == 0 ? Text("默认游戏桌") : "游戏桌 " + std::to_string(tables) + " 张";
    if (settings.mode == PlayMode::Background) kept += "，后台挂机";
    // This wording suits the Title faults, and the branches below replace it for the others; a new
    // SettingsFault needs its own branch unless it concerns a title.
    Text then = "需要别的游戏桌时，请在图标菜单“选择游戏桌”中选择。";
    if (settings.fault == SettingsFault::BadKey) {
        then = "这个快捷键照默认的用（结束挂机 Ctrl+Alt+S，开始挂机 Ctrl+Alt+A）。";
    } else if (settings.fault == SettingsFault::BadRounds || settings.fault == SettingsFault::BadHours ||
               settings.fault == SettingsFault::BadStopAt) {
        then = "这一项不限；结束条件也可以在图标菜单“结束条件”中选择。";
    } else if (settings.fault == SettingsFault::BadAlertUrl || settings.fault == SettingsFault::BadAlertBody ||
               settings.fault == SettingsFault::BadNoRoundMinutes || settings.fault == SettingsFault::BadSound) {
        then = "这一行不用；提醒的设置见使用说明第十八节。";
    }
    return MakeNotice(NoticeKind::SettingsLineDropped, where + "：" + Reason(settings, systemError) +
                                                     "，这一行没有读取。\n其余的设置照旧（" + kept + "）。" + then);
}

// Two paths share this text, so each gets 60 characters, against 90 for the single path in
// SettingsFaultNotice.
Notice SettingsNotSavedNotice(std::string_view besideProgram, std::string_view appData, std::uint32_t systemError) {
    return MakeNotice(NoticeKind::SettingsNotSaved,
                      "“" + ShortPath(besideProgram, 60) + "”和“" + ShortPath(appData, 60) + "”都无法写入（系统错误 " +
                          std::to_string(systemError) + "）。\n这次的选择在关闭程序前有效，下次启动仍用原来的游戏桌。");
}

// The last sentence tells the player the rule that SettingsToRead applies, the later write
// winning, so the two must change together.
Notice SettingsSavedElsewhereNotice(std::string_view besideProgram, std::string_view appData, std::uint32_t systemError) {
    return MakeNotice(NoticeKind::SettingsSavedElsewhere,
            "“" + ShortPath(besideProgram, 60) + "”无法写入（系统错误 " + std::to_string(systemError) +
                "），这次的选择保存在“" + ShortPath(appData, 70) +
                "”，下次启动时读取它。\n无需操作；两个文件都在时，以后保存的那个为准。");
}

}  // namespace vesk::automation
