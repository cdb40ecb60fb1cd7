#pragma once
// A small HTTP peer that plays a Luminex node on 127.0.0.1:80 (run it inside a private network
// namespace, where that port is free). It answers each request from a table of paths, closes the
// connection after every answer, and records the request lines it saw.
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

class NodeStub {
public:
    struct Answer {
        Answer() = default;
        Answer(int code, std::string text, std::string headers = "", int delay = 0)
            : status(code), body(std::move(text)), extraHeaders(std::move(headers)), delayMs(delay) {}
        static Answer silence() {
            Answer a;
            a.silent = true;
            return a;
        }

        int status = 200;
        std::string body;
        std::string extraHeaders;  // e.g. "Location: /api/reboot\r\n"
        int delayMs = 0;           // wait before answering
        bool silent = false;       // never answer (the connection stays open until the stub ends)
    };

    NodeStub() : server_([this](int client, int) { serve(client); }, options()) {}
    NodeStub(const NodeStub&) = delete;
    NodeStub& operator=(const NodeStub&) = delete;

    bool listening() const { return server_.ok(); }

    // Answers GET /api/<path>; any other request gets 404.
    void on(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        routes_["/api/" + path] = std::move(answer);
    }
    void on(const std::string& path, const std::string& json) { on(path, Answer{200, json}); }

    // The request lines seen ("GET /api/deviceinfo HTTP/1.1"), in arrival order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& line : requests()) {
            const auto a = line.find(' ');
            const auto b = line.find(' ', a + 1);
            out.push_back(line.substr(a + 1, b - a - 1));
        }
        return out;
    }
    int mostAtOnce() const { return mostAtOnce_.load(); }

private:
    // Port 80 in the test's own network namespace; sessions overlap, as a browser's requests do.
    static qvtest::LoopbackServer::Options options() {
        qvtest::LoopbackServer::Options options;
        options.port = 80;
        options.reuseAddress = true;
        options.backlog = 16;
        options.concurrent = true;
        return options;
    }

    void serve(int client) {
        const int now = ++atOnce_;
        int seen = mostAtOnce_.load();
        while (now > seen && !mostAtOnce_.compare_exchange_weak(seen, now)) {
        }
        std::string request;
        char buffer[2048];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
               std::chrono::steady_clock::now() < deadline && !server_.stopping()) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        Answer answer{404, "{}"};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(line);
            const auto a = line.find(' ');
            const auto b = line.find(' ', a + 1);
            const std::string target = a == std::string::npos ? "" : line.substr(a + 1, b - a - 1);
            if (line.rfind("GET ", 0) == 0)
                if (auto it = routes_.find(target); it != routes_.end()) answer = it->second;
        }
        if (answer.silent) {
            server_.waitForStop();
        } else {
            if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            --atOnce_;  // before the answer leaves: the client may ask again as soon as it has it
            const std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n" +
                                         "Content-Type: application/json\r\nContent-Length: " +
                                         std::to_string(answer.body.size()) + "\r\n" + answer.extraHeaders +
                                         "Connection: close\r\n\r\n" + answer.body;
            qvtest::sendAll(client, response);
        }
        if (answer.silent) --atOnce_;
    }

    mutable std::mutex mutex_;
    std::map<std::string, Answer> routes_;
    std::vector<std::string> requests_;
    std::atomic<int> atOnce_{0};
    std::atomic<int> mostAtOnce_{0};
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
};

}  // namespace qv::test
