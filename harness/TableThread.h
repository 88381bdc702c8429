// A stand-in table of this process on a thread of its own, as a game's table is served by the game's thread:
// where background play can read a table's own picture under Wine, whose PrintWindow reaches only windows of
// the calling process. Programs that use it compile ${harness_standin_sources} in (see CMakeLists.txt).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "harness/StandinTable.h"
#include "harness/TableWindow.h"
#include "runtime/core/Bytes.h"

namespace vesk::test {

class TableOnItsThread {
public:
    TableOnItsThread(POINT at, bool armed, std::wstring title, standin::TableOptions options = {});
    ~TableOnItsThread();
    TableOnItsThread(const TableOnItsThread&) = delete;
    TableOnItsThread& operator=(const TableOnItsThread&) = delete;

    bool Ready() const { return frame_ && view_; }
    HWND Frame() const { return frame_; }
    HWND View() const { return view_; }
    Text Title() const;  // GBK, as the play names tables
    void Arm(bool armed);
    // The table's thread stops answering for `ms` from when it takes the command, as a hung game does.
    void Hang(DWORD ms);
    std::vector<TableRecord> Records() const;
    std::vector<TableClick> ClicksSince(std::uint64_t since) const;

private:
    std::wstring logPath_;
    std::wstring title_;
    std::thread thread_;
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
    UINT command_ = 0;
};

}  // namespace vesk::test
