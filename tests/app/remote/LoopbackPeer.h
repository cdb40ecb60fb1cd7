#pragma once
// A small HTTP/1.1 peer on 127.0.0.1 for the remote client's tests: one thread, one request per
// connection, every wait bounded. The test's handler answers each request (status, body); every
// request is recorded with its method, target, lower-case headers and body.
//
//   LoopbackPeer peer([](const PeerRequest& r) { return PeerAnswer{200, R"({"ok":true})"}; });
//   ClientMode::setOverrideURL(peer.url());
#include "support/LoopbackServer.h"

#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace qvtest {

struct PeerRequest {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string{} : it->second;
    }
    std::string path() const { return target.substr(0, target.find('?')); }
};

struct PeerAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class LoopbackPeer {
public:
    using Handler = std::function<PeerAnswer(const PeerRequest&)>;

    explicit LoopbackPeer(Handler handler)
        : handler_(std::move(handler)), server_([this](int connection, int) { respond(connection); }, options()) {}

    int port() const { return server_.port(); }
    std::string url() const { return server_.url(); }
    std::vector<PeerRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<PeerRequest> requestsTo(const std::string& path) const {
        std::vector<PeerRequest> out;
        for (const auto& r : requests())
            if (r.path() == path) out.push_back(r);
        return out;
    }

private:
    static qvtest::LoopbackServer::Options options() {
        qvtest::LoopbackServer::Options options;
        options.reuseAddress = true;
        options.backlog = 16;
        return options;
    }

    // One request on the connection, then the server closes it.
    void respond(int connection) {
        timeval limit{2, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (auto request = readRequest(connection)) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(*request);
            }
            const PeerAnswer answer = handler_(*request);
            std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: " +
                               answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + answer.body;
            ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
        }
    }

    static std::optional<PeerRequest> readRequest(int connection) {
        std::string data;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        PeerRequest request;
        const auto lineEnd = data.find("\r\n");
        const std::string line = data.substr(0, lineEnd);
        const auto space1 = line.find(' '), space2 = line.rfind(' ');
        request.method = line.substr(0, space1);
        request.target = line.substr(space1 + 1, space2 - space1 - 1);
        std::size_t at = lineEnd + 2;
        while (at < headerEnd) {
            const auto end = data.find("\r\n", at);
            const std::string header = data.substr(at, end - at);
            const auto colon = header.find(':');
            std::string name = header.substr(0, colon);
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = header.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            request.headers[name] = value;
            at = end + 2;
        }
        const std::size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        return request;
    }

    Handler handler_;
    mutable std::mutex mutex_;
    std::vector<PeerRequest> requests_;
    qvtest::LoopbackServer server_;  // last: stops before what its sessions use goes away
};

}  // namespace qvtest
