#pragma once
// A tiny HTTP server on 127.0.0.1 for the meter web client tests: one thread, one connection at a
// time, one request per connection. It records each request's target and headers and answers what
// the test's handler returns. Every wait is bounded; the destructor stops the thread.
#include "support/LoopbackServer.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace qv::test {

struct StubRequest {
    std::string target;                         // as received, e.g. /data/records/rec0/
    std::map<std::string, std::string> headers;  // names in lower case
};

struct StubAnswer {
    int status = 200;
    std::string body;
    bool hang = false;    // never answer
    std::string raw;      // sent instead of an HTTP answer when not empty
};

inline StubAnswer answer(int status, std::string body) {
    StubAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}
inline StubAnswer hanging() {
    StubAnswer a;
    a.hang = true;
    return a;
}
inline StubAnswer rawAnswer(std::string bytes) {
    StubAnswer a;
    a.raw = std::move(bytes);
    return a;
}

class HttpStub {
public:
    using Handler = std::function<StubAnswer(const StubRequest&)>;

    explicit HttpStub(Handler handler)
        : handler_(std::move(handler)), server_([this](int client, int) { serve(client); }) {}

    std::uint16_t port() const { return server_.port(); }
    std::vector<StubRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    bool readable(int fd) const { return server_.waitReadable(fd); }

    static std::string lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    void serve(int fd) {
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            if (!readable(fd)) return;
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        StubRequest request;
        const auto lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const auto a = first.find(' ');
        const auto b = first.rfind(' ');
        if (a != std::string::npos && b > a) request.target = first.substr(a + 1, b - a - 1);
        std::size_t at = lineEnd + 2;
        while (at < head.size()) {
            const auto end = head.find("\r\n", at);
            if (end == std::string::npos || end == at) break;
            const std::string line = head.substr(at, end - at);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                request.headers[lower(line.substr(0, colon))] = value;
            }
            at = end + 2;
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const StubAnswer answer = handler_(request);
        if (answer.hang) {
            while (readable(fd)) {
                char buffer[256];
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;  // the client gave up
            }
            return;
        }
        const std::string bytes =
            !answer.raw.empty()
                ? answer.raw
                : "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      answer.body;
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    Handler handler_;
    mutable std::mutex mutex_;
    std::vector<StubRequest> requests_;
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
};

}  // namespace qv::test
