// Messages to the player's phone: an address of a push service the player set, fetched on a thread of its
// own through WinHTTP, so that no check, press or handler ever waits on the network.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "automation/core/Alerts.h"
#include "runtime/win/Handles.h"

namespace vesk {

class Alerter {
public:
    // How a message went, posted to the window given as a `new Outcome` in lParam, which the window deletes.
    struct Outcome {
        bool test = false;        // 测试提醒's message
        bool sent = false;        // a 2xx answer
        bool retrying = false;    // failed, and tried once more a minute later
        DWORD httpStatus = 0;     // the answer's status when there was one
        DWORD windowsError = 0;   // WinHTTP's error when there was no answer
    };

    // `url` and `body` (UTF-8, checked by the settings' reader; body empty for a GET). Outcomes go to
    // `window` as `message`. Nothing is started without an address.
    Alerter(std::string url, std::string body, HWND window, UINT message);
    // Never destroyed while the program runs: the exit calls End instead.
    ~Alerter();
    Alerter(const Alerter&) = delete;
    Alerter& operator=(const Alerter&) = delete;

    bool HasAddress() const { return !url_.empty(); }
    // Queued, never waited on: `title` and `text` in UTF-8.
    void Send(const std::string& title, const std::string& text, bool test = false);
    // The program's end: a message being sent gets at most `ms` more; the rest are dropped.
    void End(DWORD ms);

    // Test seam: the minute before the one retry.
    static void RetryAfterForTests(DWORD ms);

private:
    struct Message {
        std::string title, text;
        bool test = false;
        bool retry = false;  // this is the retry of a failed message
        ULONGLONG dueMs = 0;
    };
    static DWORD WINAPI SenderThread(void* self);
    void Run();
    Outcome Deliver(const Message& message);

    const std::string url_, body_;
    const HWND window_;
    const UINT message_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Message> queue_;
    bool ending_ = false;
    void* inFlight_ = nullptr;  // the request on its way (HINTERNET), under lock_
    UniqueHandle thread_;
};

}  // namespace vesk
