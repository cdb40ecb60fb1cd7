#pragma once
// The socket web server with limits set by its owner: one accept thread per bound IPv4 address,
// a time for the request head and a time for the whole request (growing with an announced body
// at 16,384 bytes per second), the requests read by one epoll thread and every answer written by
// the response finisher. The HTTP wire self-test runs it against slow and stuck clients.
//
//   POSIXHTTPServer server(handler, 15, 60, TCPWire::Limits{});
//   server.start(18471, std::vector<std::string>{"127.0.0.1"}, onError);
//
// Fixed: the slots of ConnectionSlots (no request counts as proven here), 2,000,000 bytes per
// request (413 above), the same 400, 413, 501 and 503 answers as the listener server.
#include "Quorvantis/web/HTTPConnectionLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class POSIXHTTPServer {
public:
    POSIXHTTPServer(HTTPHandler handler, double headTimeout, double requestTimeout, TCPWire::Limits limits);
    ~POSIXHTTPServer();
    POSIXHTTPServer(const POSIXHTTPServer&) = delete;
    POSIXHTTPServer& operator=(const POSIXHTTPServer&) = delete;

    // Listens on the port at each IPv4 address of `hosts` ("0.0.0.0" when there is no list). A
    // failing address calls `onError` with the address, ":", the port, " – " and the reason.
    void start(std::uint16_t port, const std::optional<std::vector<std::string>>& hosts,
               const std::function<void(const std::string&)>& onError);
    // Ends the accept threads and closes the listening sockets; accepted connections carry on.
    void stop();
    int open() const;
    std::uint16_t port() const;

private:
    void acceptLoop(int listener, int stopSignal);

    std::unique_ptr<HTTPConnectionLoop> loop_;
    mutable std::mutex lock_;  // guards the fields below
    std::vector<int> sockets_;
    std::vector<std::thread> acceptThreads_;
    int stopSignal_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace qv
