// The stand-in table's record of what happened to it, one line per event, readable while the table runs.
#pragma once
#include <windows.h>

#include <string>

namespace vesk::standin {

class EventLog {
public:
    // An empty path keeps no log.
    explicit EventLog(const std::wstring& path);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Write(const char* kind, const char* button, POINT view, POINT screen);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace vesk::standin
