// Test helper: a small HTTP server on 127.0.0.1 that the test starts and stops itself, bounded in requests and
// time, which records every request and answers each as told.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::test {

struct HttpRequest {
    std::uint64_t timeMs = 0;  // GetTickCount64 when it was read whole
    std::string method, target, headers, body;
};

class LocalHttpServer {
public:
    enum class Answer { Ok, ServerError, Never };
    // Listens on an ephemeral port of 127.0.0.1; takes at most `maxRequests` and lives at most `maxMs`.
    explicit LocalHttpServer(Answer answer, int maxRequests = 8, DWORD maxMs = 120'000);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Ready() const { return port_ != 0; }
    std::uint16_t Port() const { return port_; }
    std::vector<HttpRequest> Requests() const;

private:
    void Serve();
    bool ReadRequest(SOCKET client, HttpRequest& request);

    Answer answer_;
    int maxRequests_;
    DWORD maxMs_;
    SOCKET listener_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
    HANDLE stop_ = nullptr;
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<HttpRequest> requests_;
    std::vector<SOCKET> held_;  // connections never answered, closed at the end
};

// "%E6%B8%B8" and "+" back to their bytes.
std::string UrlDecode(const std::string& text);
// The value of `name` in a request target's query, decoded; empty when absent.
std::string QueryValue(const std::string& target, const std::string& name);

}  // namespace vesk::test
