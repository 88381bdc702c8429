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

    // `source`, where given, ends the line as one more field.
    void Write(const char* kind, const char* button, POINT view, POINT screen, const char* source = nullptr);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace vesk::standin
