// VeskAutoPlay.ini: the tables the player chose and how they are played, read from the file's bytes and
// written back. Pure.
//   [Table]
//   Title=百人牛牛 ［ 5000入场 - 第 2 桌 ］
//   Title=百人牛牛 ［ 5000入场 - 第 3 桌 ］
//   [Play]
//   Mode=background
//   ProbeInView=336,638
//   FallBack=mouse
//   [Limits]
//   Rounds=100
//   Hours=2
//   StopAt=07:30
//   [Keys]
//   Stop=Ctrl+Alt+S
//   Start=None
//   [Alerts]
//   Sound=1
//   Url=https://sctapi.ftqq.com/KEY.send?title={title}&desp={text}
//   NoRoundMinutes=30
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/core/Alerts.h"
#include "automation/core/BackgroundPlay.h"
#include "automation/core/HotKeys.h"
#include "automation/core/PlayLimits.h"
#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"
#include "runtime/core/TextFile.h"

namespace vesk::automation {

// Far above any settings file a person writes; a larger file is refused before it is looked at.
constexpr std::size_t settingsFileLimit = 64 * 1024;

enum class SettingsFault : std::uint8_t {
    None,
    Unreadable,     // the file could not be opened or read
    TooLarge,       // over settingsFileLimit
    NotText,        // a NUL character: not a text file in any of the encodings read
    EmptyTitle,
    TitleTooLong,   // over tableTitleLimit characters
    TitleNotText,   // invalid bytes in the file's encoding
    TitleControl,   // a control character, which no window title holds
    TitleNotGbk,    // a character that GBK has not, so no text of the program can hold it
    BadRounds,      // [Limits] Rounds not a whole number from 0 to maxLimitRounds
    BadHours,       // [Limits] Hours not a whole number from 0 to maxLimitHours
    BadStopAt,      // [Limits] StopAt not a time of day
    BadKey,         // [Keys] a key that cannot be read
    BadAlertUrl,    // [Alerts] Url refused by CheckAlertUrl, the reason in alertUrlFault
    BadAlertBody,   // [Alerts] Body refused by CheckAlertBody, the reason in alertUrlFault
    BadNoRoundMinutes,  // [Alerts] NoRoundMinutes not a whole number from 0 to maxNoRoundMinutes
    BadSound,       // [Alerts] Sound neither 0 nor 1
};

struct TableSettings {
    std::optional<std::string> title;  // nullopt: the default table. In `encoding` (UTF-8 for both UTF encodings)
    TextEncoding encoding = TextEncoding::Utf8;      // of the titles
    TextEncoding fileEncoding = TextEncoding::Utf8;  // of the file, as the notice names it
    SettingsFault fault = SettingsFault::None;
    // 1-based line of the fault when there is one (0: the whole file, which is then not read), else of the title.
    std::size_t line = 0;
    // The tables ticked for background play after the first, in the file's order and encoding, each once.
    std::vector<std::string> moreTitles;
    std::vector<std::size_t> moreTitleLines;  // the line of each of them
    PlayMode mode = PlayMode::Foreground;
    std::optional<Point> probeInView;  // learnt from a pin: where the view shows the probe, in its layout
    bool mouseFallBack = false;        // [Play] FallBack=mouse: an unreadable table may be played with the mouse
    PlayLimits limits;                 // [Limits]: none unless set
    // [Keys]: absent, the default key; an empty key inside, "None".
    std::optional<std::optional<HotKey>> stopKey, startKey;
    AlertSettings alerts;  // [Alerts]
    AlertUrlFault alertUrlFault = AlertUrlFault::None;  // why, when the fault is BadAlertUrl or BadAlertBody
};

// Sections and keys in any case; blank lines, ";" and "#" comments, other sections and keys ignored. The
// first valid Title of [Table] is the table of foreground play; a Title line that is not a title is passed
// over, the first such one named as the fault, and everything else of the file still holds. [Play] Mode is
// "background" or else the foreground; ProbeInView is two whole numbers "x,y" from 0 to 10000, else unknown.
// [Limits] Rounds (0 to 100000) and Hours (0 to 72), 0 or empty for none, StopAt "HH:MM" (empty for none);
// [Keys] Stop and Start as ParseHotKey reads them. [Alerts] Sound 0 or 1, Url as CheckAlertUrl and Body as
// CheckAlertBody take them (in a GBK file a Body of ASCII only: it is sent as UTF-8), empty for none,
// NoRoundMinutes 0 to 1440, 0 or empty for never. A bad value there drops its line as a bad Title does. Spaces
// around a value go; a value in double quotes keeps what is inside.
TableSettings ReadTableSettings(ByteView file);

// What the program writes: UTF-8 titles, the first being foreground play's (none: the default table).
struct SettingsToWrite {
    std::vector<std::string> utf8Titles;
    PlayMode mode = PlayMode::Foreground;
    std::optional<Point> probeInView;
    bool mouseFallBack = false;
    PlayLimits limits;
    std::optional<std::optional<HotKey>> stopKey, startKey;  // written back only when the file had them
    AlertSettings alerts;  // written back only when the file had the section, the player's address with its key
};
// The whole file, UTF-8 with a byte-order mark and CRLF line ends. [Play] is written only once background
// play has been chosen or a probe point learnt for it, so that a file of foreground play stays as it was;
// [Limits] only with a limit, [Keys] only with a key the player wrote, [Alerts] only when the file had it.
std::string SettingsFile(const SettingsToWrite& settings);

// The whole file for `utf8Title`, UTF-8 with a byte-order mark and CRLF line ends; without a title, the
// section with no key: the default table.
std::string TableSettingsFile(std::optional<std::string_view> utf8Title);

// The notice for a file that could not be read (the default table then), or for a line of it dropped (the
// rest kept): names the file (GBK), the line, the reason and, for a line, what the rest of the file holds.
// `systemError` is the Windows error of an unreadable file.
Notice SettingsFaultNotice(std::string_view fileName, const TableSettings& settings, std::uint32_t systemError = 0);
// Neither file could be written: the choice lasts until the program ends.
Notice SettingsNotSavedNotice(std::string_view besideProgram, std::string_view appData, std::uint32_t systemError);
// The program's folder could not be written (`systemError`) and the choice went to `appData` instead.
Notice SettingsSavedElsewhereNotice(std::string_view besideProgram, std::string_view appData, std::uint32_t systemError);

}  // namespace vesk::automation
