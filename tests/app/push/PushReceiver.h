#pragma once
// A push service stand-in on a loopback port: accepts one request at a time, keeps what arrived
// (request line, header lines in order, body) and answers with the status and body it is given.
// Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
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
        : status_(status), answer_(std::move(answer)), extraHeaders_(std::move(extraHeaders)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PushReceiver() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    std::string url(const std::string& path = "/push/abc") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::uint16_t port() const { return port_; }
    std::vector<ReceivedPush> received() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return received_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            handle(client);
            ::close(client);
        }
    }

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
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedPush> received_;
};

}  // namespace qvtest
