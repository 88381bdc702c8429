/*
 * Runs an HTTP server on a thread of its own and records what it receives. The constructor opens a
 * loopback listener and starts Serve, which handles one connection at a time: ReadRequest gathers
 * the request, it is stored under the lock, and a fixed reply goes out unless the server is told
 * never to answer. Requests copies the list under the same lock, so a test can ask while the
 * thread runs. UrlDecode and QueryValue take the recorded targets apart.
 */
#include "tests/wine/support/LocalHttpServer.h"

#include <ws2tcpip.h>

#include <cstdlib>

namespace vesk::test {

LocalHttpServer::LocalHttpServer(Answer answer, int maxRequests, DWORD maxMs)
    : answer_(answer), maxRequests_(maxRequests), maxMs_(maxMs) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname reads back below. `port_` stays
    // 0 when one of these steps fails, and that is what Ready looks at.
    at.sin_port = 0;
    int size = sizeof at;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        return;
    }
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    port_ = ntohs(at.sin_port);
    // Started last, since Serve uses the listener and the event without a lock.
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The thread must have ended before the sockets and the event are closed, as it uses them
    // until then. An idle Serve notices the event within about 0.1 s; a request being read can
    // take up to about 5 s.
    if (stop_) SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
    for (SOCKET s : held_) closesocket(s);
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (stop_) CloseHandle(stop_);
    WSACleanup();
}

std::vector<HttpRequest> LocalHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

void LocalHttpServer::Serve() {
    const ULONGLONG end = GetTickCount64() + maxMs_;
    int taken = 0;
    while (taken < maxRequests_ && GetTickCount64() < end && WaitForSingleObject(stop_, 0) == WAIT_TIMEOUT) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener_, &ready);
        timeval wait{0, 100'000};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        HttpRequest request;
        if (!ReadRequest(client, request)) {
            closesocket(client);
            continue;
        }
        ++taken;
        {
            // Stored before the reply is sent, so a client that has its answer will find its
            // request in the list.
            std::lock_guard<std::mutex> lock(lock_);
            requests_.push_back(request);
        }
        if (answer_ == Answer::Never) {
            held_.push_back(client);
            continue;
        }
        const std::string reply = answer_ == Answer::Ok
                                      ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"
                                      : "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

// Headers to the blank line, then as many bytes of body as Content-Length says; 5 s at most.
bool LocalHttpServer::ReadRequest(SOCKET client, HttpRequest& request) {
    std::string data;
    const ULONGLONG end = GetTickCount64() + 5000;
    std::size_t headerEnd = std::string::npos;
    std::size_t length = 0;
    while (GetTickCount64() < end) {
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                request.headers = data.substr(0, headerEnd);
                std::string lower = request.headers;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const std::size_t at = lower.find("content-length:");
                // 15 is the length of "content-length:"; strtoul skips the blanks after it.
                // Without the header `length` stays 0 and no body is awaited.
                if (at != std::string::npos) length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
            }
        }
        // With `headerEnd` 100 and a body of 20 bytes, the request is whole at 124, the 4 being
        // the line ends that close the headers.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(client, &ready);
        timeval wait{0, 100'000};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
        char buffer[4096];
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    if (headerEnd == std::string::npos) return false;
    const std::size_t space1 = request.headers.find(' ');
    const std::size_t space2 = request.headers.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, which gives "GET" and the 6 characters
    // "/a?b=1".
    request.method = request.headers.substr(0, space1);
    request.target = request.headers.substr(space1 + 1, space2 - space1 - 1);
    request.body = data.substr(headerEnd + 4, length);
    request.timeMs = GetTickCount64();
    return true;
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present, so a "%" with fewer than two characters after it is kept as
        // it stands; "%41+b" becomes "A b".
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::string QueryValue(const std::string& target, const std::string& name) {
    const std::size_t query = target.find('?');
    if (query == std::string::npos) return {};
    std::size_t at = query + 1;
    while (at < target.size()) {
        std::size_t end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        // Split before decoding, so an encoded "&" inside a value does not cut it: for `b`,
        // "/s?a=1&b=x%26y" gives "x&y".
        const std::string pair = target.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) return equals == std::string::npos ? "" : UrlDecode(pair.substr(equals + 1));
        at = end + 1;
    }
    return {};
}

}  // namespace vesk::test
