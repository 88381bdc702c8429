// The table the player plays: the default, or the one chosen from the icon's menu and remembered in
// VeskAutoPlay.ini beside the program, or in %APPDATA%\VeskAutoPlay when the program's folder cannot be written.
// When both files are there, the one written last holds the choice.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/core/Alerts.h"
#include "automation/core/BackgroundPlay.h"
#include "automation/core/HotKeys.h"
#include "automation/core/PlayLimits.h"
#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"

namespace vesk {

class TableChoice {
public:
    struct Files {
        std::wstring besideProgram;  // written first
        std::wstring appData;        // written when that fails
    };
    // The program's own: beside VeskAutoPlay.exe and under the user's roaming application data, as the shell
    // names that folder (the environment's APPDATA only when the shell cannot say).
    static Files ProgramFiles();

    // The calls that make a saved file durable and put it in place; a test records their order.
    struct FileCalls {
        std::function<BOOL(HANDLE file)> flush = [](HANDLE file) { return FlushFileBuffers(file); };
        std::function<BOOL(const wchar_t* replaced, const wchar_t* replacement)> replace =
            [](const wchar_t* replaced, const wchar_t* replacement) {
                return ReplaceFileW(replaced, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
            };
        std::function<BOOL(const wchar_t* from, const wchar_t* to)> move = [](const wchar_t* from, const wchar_t* to) {
            return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        };
    };

    // Reads the choice; writes nothing. No file: the default table.
    explicit TableChoice(Files files);
    TableChoice(Files files, FileCalls calls);

    const Text& Title() const { return title_; }  // GBK
    // The notice for a file that could not be used, once.
    std::optional<automation::Notice> TakeStartupNotice();
    // Makes `title` (GBK) the table in use and writes it down: the default removes the key, and with no file
    // at all nothing is written for it. A notice when the choice went under %APPDATA% because the program's
    // folder could not be written (naming where), and when neither file can be written.
    std::optional<automation::Notice> Choose(const Text& title);

    // Background play: the tables ticked (GBK; the first is also the table of foreground play), the mode and
    // the view's point that shows the probe. Each change is written down as a choice is; the probe point from
    // the first time background play has been chosen on, so that foreground play's file stays as it was until
    // then, and a pin made once serves every later background play.
    const std::vector<Text>& Titles() const { return titles_; }
    automation::PlayMode Mode() const { return mode_; }
    std::optional<automation::Point> ProbeInView() const { return probe_; }
    // Ticks `title`, or unticks it while another stays ticked.
    std::optional<automation::Notice> Toggle(const Text& title);
    std::optional<automation::Notice> ChooseMode(automation::PlayMode mode);
    std::optional<automation::Notice> LearnProbe(automation::Point point);
    // Whether a table of background play whose picture cannot be read may be played with the mouse ([Play]
    // FallBack=mouse); absent: it may not.
    bool MouseFallBack() const { return mouseFallBack_; }
    std::optional<automation::Notice> ChooseMouseFallBack(bool allowed);

    // The limits of play ([Limits]), chosen in the icon's menu and written down as a table is.
    const automation::PlayLimits& Limits() const { return limits_; }
    std::optional<automation::Notice> ChooseLimits(const automation::PlayLimits& limits);
    // [Alerts], as the file has them: written back untouched, the player's key in the address with them.
    const automation::AlertSettings& Alerts() const { return alerts_; }
    // The keys that stop and start play: the file's [Keys], else the defaults; none for "None".
    std::optional<automation::HotKey> StopKey() const { return stopKey_.value_or(automation::defaultStopKey); }
    std::optional<automation::HotKey> StartKey() const { return startKey_.value_or(automation::defaultStartKey); }

    // Where the record of play goes: the folder of the settings file in use first, then the other place.
    std::vector<std::wstring> RecordFolders() const;

private:
    std::optional<automation::Notice> Write();
    DWORD Save(const std::wstring& path, const std::string& content) const;

    Files files_;
    FileCalls calls_;
    Text title_;
    std::vector<Text> titles_;
    automation::PlayMode mode_ = automation::PlayMode::Foreground;
    std::optional<automation::Point> probe_;
    automation::PlayLimits limits_;
    bool mouseFallBack_ = false;
    std::optional<std::optional<automation::HotKey>> stopKey_, startKey_;  // as the file has them
    automation::AlertSettings alerts_;
    bool probeWritten_ = false;  // the file holds a probe point, or will from the next write on
    std::optional<automation::Notice> startupNotice_;
};

}  // namespace vesk
