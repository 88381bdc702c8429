// The table the player plays: the default, or the one chosen from the icon's menu and remembered in
// VeskAutoPlay.ini beside the program, or in %APPDATA%\VeskAutoPlay when the program's folder cannot be written.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "automation/core/PlayStatus.h"
#include "runtime/core/Bytes.h"

namespace vesk {

class TableChoice {
public:
    struct Files {
        std::wstring besideProgram;  // read first; written first
        std::wstring appData;        // read when there is none beside the program; written when that fails
    };
    // The program's own: beside VeskAutoPlay.exe and under %APPDATA%.
    static Files ProgramFiles();

    // Reads the choice; writes nothing. No file: the default table.
    explicit TableChoice(Files files);

    const Text& Title() const { return title_; }  // GBK
    // The notice for a file that could not be used, once.
    std::optional<automation::Notice> TakeStartupNotice();
    // Makes `title` (GBK) the table in use and writes it down: the default removes the key, and with no file
    // at all nothing is written for it. A notice when neither file can be written.
    std::optional<automation::Notice> Choose(const Text& title);

private:
    Files files_;
    Text title_;
    std::optional<automation::Notice> startupNotice_;
};

}  // namespace vesk
