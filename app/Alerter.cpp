// WinHTTP is asked for at run time from the system folder, as the program's other DLLs: the program imports
// nothing of it, and a winhttp.dll beside the program is never the one loaded.
#include "app/Alerter.h"

#include <winhttp.h>

#include <atomic>
#include <optional>
#include <utility>

#include "runtime/win/Runtime.h"
#include "runtime/win/SystemLibrary.h"
#include "runtime/win/TextConvert.h"

namespace vesk {

namespace {

std::atomic<DWORD> retryAfterMs{60'000};
constexpr int timeoutMs = 10'000;

// The functions of winhttp.dll the sender uses; all null when it cannot be had.
struct WinHttp {
    decltype(&WinHttpOpen) open = nullptr;
    decltype(&WinHttpSetTimeouts) setTimeouts = nullptr;
    decltype(&WinHttpSetOption) setOption = nullptr;
    decltype(&WinHttpConnect) connect = nullptr;
    decltype(&WinHttpOpenRequest) openRequest = nullptr;
    decltype(&WinHttpSendRequest) sendRequest = nullptr;
    decltype(&WinHttpReceiveResponse) receiveResponse = nullptr;
    decltype(&WinHttpQueryHeaders) queryHeaders = nullptr;
    decltype(&WinHttpCloseHandle) closeHandle = nullptr;

    bool Loaded() const {
        return open && setTimeouts && setOption && connect && openRequest && sendRequest && receiveResponse &&
               queryHeaders && closeHandle;
    }
};

template <class F>
void Find(HMODULE module, const char* name, F& function) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const WinHttp& Http() {
    static const WinHttp http = [] {
        WinHttp h;
        const HMODULE module = LoadSystemLibrary(L"winhttp.dll");
        if (!module) return h;
        Find(module, "WinHttpOpen", h.open);
        Find(module, "WinHttpSetTimeouts", h.setTimeouts);
        Find(module, "WinHttpSetOption", h.setOption);
        Find(module, "WinHttpConnect", h.connect);
        Find(module, "WinHttpOpenRequest", h.openRequest);
        Find(module, "WinHttpSendRequest", h.sendRequest);
        Find(module, "WinHttpReceiveResponse", h.receiveResponse);
        Find(module, "WinHttpQueryHeaders", h.queryHeaders);
        Find(module, "WinHttpCloseHandle", h.closeHandle);
        return h;
    }();
    return http;
}

// One handle of WinHTTP's, closed when it goes.
class HttpHandle {
public:
    explicit HttpHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~HttpHandle() {
        if (handle_) Http().closeHandle(handle_);
    }
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    HINTERNET get() const { return handle_; }
    void Forget() { handle_ = nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

}  // namespace

void Alerter::RetryAfterForTests(DWORD ms) { retryAfterMs.store(ms); }

Alerter::Alerter(std::string url, std::string body, HWND window, UINT message)
    : url_(std::move(url)), body_(std::move(body)), window_(window), message_(message) {
    if (!url_.empty()) thread_.reset(StartThread(&Alerter::SenderThread, this));
}

// Only a test destroys a sender: a message still on its way is cut short (closing its session ends its
// request), so that the thread is gone before what it uses.
Alerter::~Alerter() {
    End(1000);
    if (!thread_ || WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (inFlight_) {
            Http().closeHandle(inFlight_);
            inFlight_ = nullptr;
        }
    }
    WaitForSingleObject(thread_.get(), INFINITE);
}

void Alerter::Send(const std::string& title, const std::string& text, bool test) {
    if (url_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (ending_) return;
        queue_.push_back({title, text, test, false, 0});
    }
    changed_.notify_all();
}

void Alerter::End(DWORD ms) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        ending_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    // A message on its way may take its 10 s: the process does not wait for it beyond `ms`.
    if (thread_) WaitForSingleObject(thread_.get(), ms);
}

DWORD WINAPI Alerter::SenderThread(void* self) {
    static_cast<Alerter*>(self)->Run();
    return 0;
}

void Alerter::Run() {
    for (;;) {
        Message message;
        {
            std::unique_lock<std::mutex> lock(lock_);
            for (;;) {
                if (ending_) return;
                if (!queue_.empty()) {
                    const ULONGLONG now = GetTickCount64();
                    // The earliest due first: a retry waits its minute while new messages go.
                    auto next = queue_.begin();
                    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                        if (it->dueMs < next->dueMs) next = it;
                    }
                    if (next->dueMs <= now) {
                        message = std::move(*next);
                        queue_.erase(next);
                        break;
                    }
                    changed_.wait_for(lock, std::chrono::milliseconds(next->dueMs - now));
                } else {
                    changed_.wait(lock);
                }
            }
        }
        Outcome outcome = Deliver(message);
        if (!outcome.sent && !message.test && !message.retry) {
            outcome.retrying = true;
            std::lock_guard<std::mutex> lock(lock_);
            if (!ending_) {
                Message again = message;
                again.retry = true;
                again.dueMs = GetTickCount64() + retryAfterMs.load();
                queue_.push_back(std::move(again));
            }
        }
        if (window_) {
            auto* told = new Outcome(outcome);
            if (!PostMessageW(window_, message_, 0, reinterpret_cast<LPARAM>(told))) delete told;
        }
    }
}

Alerter::Outcome Alerter::Deliver(const Message& message) {
    Outcome outcome;
    outcome.test = message.test;
    const WinHttp& http = Http();
    if (!http.Loaded()) {
        outcome.windowsError = ERROR_PROC_NOT_FOUND;
        return outcome;
    }
    const std::optional<std::string> url = automation::ExpandUrl(url_, message.title, message.text);
    std::optional<std::string> body;
    if (!body_.empty()) body = automation::ExpandBody(body_, message.title, message.text);
    const std::optional<automation::AlertAddress> address = url ? automation::SplitAlertUrl(*url) : std::nullopt;
    if (!address || (!body_.empty() && !body)) {
        outcome.windowsError = ERROR_INVALID_PARAMETER;
        return outcome;
    }
    auto failed = [&] {
        outcome.windowsError = GetLastError();
        return outcome;
    };
    HttpHandle session(http.open(L"VeskAutoPlay", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failed();
    http.setTimeouts(session.get(), timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    // The wait for the answer's headers has a timeout of its own, 90 s unless set.
    DWORD answerTimeout = timeoutMs;
    http.setOption(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answerTimeout, sizeof answerTimeout);
    // Windows 7 offers TLS 1.2 only when asked (and only with its update); a service that wants it gets it.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    http.setOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    // The player's key travels in the address: a redirect may not take it off https.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    http.setOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);
    const std::wstring host = WideFromUtf8(address->host);
    HttpHandle connection(http.connect(session.get(), host.c_str(), address->port, 0));
    if (!connection) return failed();
    const std::wstring path = WideFromUtf8(address->pathAndQuery);
    HttpHandle request(http.openRequest(connection.get(), body ? L"POST" : L"GET", path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        address->https ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return failed();
    // The destructor may close the request to cut it short; then it is not closed here a second time.
    struct InFlight {
        Alerter& alerter;
        HttpHandle& request;
        ~InFlight() {
            std::lock_guard<std::mutex> lock(alerter.lock_);
            if (!alerter.inFlight_) request.Forget();
            alerter.inFlight_ = nullptr;
        }
    } inFlight{*this, request};
    {
        std::lock_guard<std::mutex> lock(lock_);
        inFlight_ = request.get();
    }
    const wchar_t* headers = body ? L"Content-Type: application/json; charset=utf-8\r\n" : WINHTTP_NO_ADDITIONAL_HEADERS;
    void* data = body ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA;
    const DWORD size = body ? static_cast<DWORD>(body->size()) : 0;
    if (!http.sendRequest(request.get(), headers, body ? static_cast<DWORD>(-1L) : 0, data, size, size, 0)) {
        return failed();
    }
    if (!http.receiveResponse(request.get(), nullptr)) return failed();
    DWORD status = 0, statusSize = sizeof status;
    if (!http.queryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
        return failed();
    }
    outcome.httpStatus = status;
    outcome.sent = status >= 200 && status < 300;
    return outcome;
}

}  // namespace vesk
