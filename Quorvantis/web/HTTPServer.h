#pragma once
// The web server's HTTP/1.1 listener (no TLS, no keep-alive): one listening socket per bound
// address, all served by one epoll thread that reads each request in memory and hands it to the
// handler; every connection carries exactly one request and one answer.
//
//   HTTPServer server([](const HTTPRequest& r) { return HTTPResponse::json({{"ok", true}}); });
//   server.start(8470, std::vector<std::string>{"127.0.0.1"}, [](const std::string& e) { log(e); });
//
// Limits: the slots of ConnectionSlots (64 open connections, a reserve for requests that prove a
// login or pairing, shares per address and network), 10 s to read a request from its acceptance
// (an answer that is being sent is bounded by the finisher's limits, which grow with its size),
// a head of 16,384 bytes, 2,000,000 bytes of head and body; 400 "ungültige Anfrage", 413
// "zu groß", 501 "nicht unterstützt" (a Transfer-Encoding) and 503 "ausgelastet" (unproven requests
// fill their share) as JSON errors.
#include "Quorvantis/web/HTTPConnectionLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class HTTPServer {
public:
    // `proven` tells requests with a login or pairing apart (none: no request has one).
    explicit HTTPServer(HTTPHandler handler, HTTPProofCheck proven = {});
    // Also closes the connections still being read; answers being finished carry on.
    ~HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // Listens on the port at each address of `hosts` (IPv4 or IPv6 literals), or on every address
    // when there is no list. A failing address calls `onError` with the address (or "alle
    // Adressen"), ":", the port, " – " and the reason; the others are still served. Restarts
    // when it runs already.
    void start(std::uint16_t port, const std::optional<std::vector<std::string>>& hosts,
               const std::function<void(const std::string&)>& onError);
    // Closes the listening sockets; accepted connections end by their answer or their deadline.
    void stop();
    // Connections accepted whose answer is not yet completely written.
    int open() const;
    // The port of the first listening socket (useful after starting on port 0); 0 when none.
    std::uint16_t port() const;

private:
    std::unique_ptr<HTTPConnectionLoop> loop_;
    std::vector<std::uint16_t> ports_;
};

}  // namespace qv
