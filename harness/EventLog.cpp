// Each line goes straight to the file in one write, so a reader never waits for a buffer and never sees half
// a line; the file is shared for reading and for deletion while the table runs.
#include "harness/EventLog.h"

#include <cstdio>

namespace vesk::standin {

EventLog::EventLog(const std::wstring& path) {
    if (path.empty()) return;
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

EventLog::~EventLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void EventLog::Write(const char* kind, const char* button, POINT view, POINT screen, const char* source) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    char line[160];
    const int length = std::snprintf(line, sizeof line, "%llu %s %s %ld %ld %ld %ld%s%s\r\n",
                                     static_cast<unsigned long long>(GetTickCount64()), kind, button, view.x, view.y,
                                     screen.x, screen.y, source ? " " : "", source ? source : "");
    if (length <= 0) return;
    DWORD written = 0;
    WriteFile(file_, line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace vesk::standin
