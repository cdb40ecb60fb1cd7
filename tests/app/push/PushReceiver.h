#pragma once
// A push service stand-in on a loopback port: accepts one request at a time, keeps what arrived
// (request line, header lines in order, body) and answers with the status and body it is given.
// Every wait is bounded.
#include "support/LoopbackServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

struct ReceivedPush {
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased, in order
    std::string body;
    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (key == name) return value;
        return "";
    }
};

class PushReceiver {
public:
    PushReceiver(int status, std::string answer, std::string extraHeaders = {})
        : status_(status),
          answer_(std::move(answer)),
          extraHeaders_(std::move(extraHeaders)),
          server_([this](int client, int) { handle(client); }) {}

    std::string url(const std::string& path = "/push/abc") const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    std::uint16_t port() const { return server_.port(); }
    std::vector<ReceivedPush> received() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return received_;
    }

private:
    void handle(int client) {
        std::string bytes;
        char buffer[8192];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t headEnd = std::string::npos;
        std::size_t wanted = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + wanted) break;
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                const auto at = lower(bytes.substr(0, headEnd)).find("content-length:");
                if (at != std::string::npos) wanted = std::stoul(bytes.substr(at + 15));
            }
        }
        if (headEnd == std::string::npos) return;
        ReceivedPush push;
        push.body = bytes.substr(headEnd + 4);
        std::size_t line = 0;
        bool first = true;
        while (line < headEnd) {
            const auto end = std::min(bytes.find("\r\n", line), headEnd);
            const std::string text = bytes.substr(line, end - line);
            if (first) {
                push.requestLine = text;
                first = false;
            } else if (const auto colon = text.find(':'); colon != std::string::npos) {
                push.headers.emplace_back(lower(text.substr(0, colon)), text.substr(text.find_first_not_of(' ', colon + 1)));
            }
            line = end + 2;
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            received_.push_back(push);
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: " +
                                  std::to_string(answer_.size()) + "\r\nConnection: close\r\n" + extraHeaders_ +
                                  "\r\n" + answer_;
        ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    static std::string lower(std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    int status_;
    std::string answer_;
    std::string extraHeaders_;
    mutable std::mutex mutex_;
    std::vector<ReceivedPush> received_;
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
};

}  // namespace qvtest
