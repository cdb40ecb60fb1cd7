#include "Quorvantis/web/HTTPServer.h"

#include "Quorvantis/web/ListeningSocket.h"

namespace qv {

namespace {
constexpr HTTPReadTimes readTimes{10, 10, false};
}  // namespace

HTTPServer::HTTPServer(HTTPHandler handler, HTTPProofCheck proven)
    : loop_(std::make_unique<HTTPConnectionLoop>("quorvantis.http", std::move(handler), readTimes, TCPWire::Limits{},
                                                 std::move(proven))) {}

HTTPServer::~HTTPServer() { stop(); }

void HTTPServer::start(std::uint16_t port, const std::optional<std::vector<std::string>>& hosts,
                       const std::function<void(const std::string&)>& onError) {
    stop();
    const std::vector<std::string> addresses = hosts ? *hosts : std::vector<std::string>{""};
    for (const auto& address : addresses) {
        std::string error;
        const int fd = ListeningSocket::open(address, port, error);
        if (fd < 0) {
            if (onError) onError((address.empty() ? std::string("alle Adressen") : address) + ":" +
                                 std::to_string(port) + " – " + error);
            continue;
        }
        ports_.push_back(ListeningSocket::boundPort(fd));
        loop_->addListener(fd);
    }
}

void HTTPServer::stop() {
    loop_->closeListeners();
    ports_.clear();
}

int HTTPServer::open() const { return loop_->open(); }

std::uint16_t HTTPServer::port() const { return ports_.empty() ? 0 : ports_.front(); }

}  // namespace qv
