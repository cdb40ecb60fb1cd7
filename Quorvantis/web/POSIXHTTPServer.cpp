#include "Quorvantis/web/POSIXHTTPServer.h"

#include "Quorvantis/web/ListeningSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {
constexpr int acceptPauseMs = 100;  // after running out of descriptors
}  // namespace

POSIXHTTPServer::POSIXHTTPServer(HTTPHandler handler, double headTimeout, double requestTimeout,
                                 TCPWire::Limits limits)
    : loop_(std::make_unique<HTTPConnectionLoop>("qv.http.worker", std::move(handler),
                                                 HTTPReadTimes{headTimeout, requestTimeout, true}, limits)) {}

POSIXHTTPServer::~POSIXHTTPServer() { stop(); }

void POSIXHTTPServer::start(std::uint16_t port, const std::optional<std::vector<std::string>>& hosts,
                            const std::function<void(const std::string&)>& onError) {
    stop();
    std::lock_guard guard(lock_);
    stopSignal_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const auto addresses = hosts ? *hosts : std::vector<std::string>{"0.0.0.0"};
    for (const auto& address : addresses) {
        in_addr parsed{};
        std::string error;
        const int fd = ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 ? ListeningSocket::open(address, port, error)
                                                                           : (error = "keine IPv4-Adresse", -1);
        if (fd < 0) {
            if (onError) onError(address + ":" + std::to_string(port) + " – " + error);
            continue;
        }
        if (sockets_.empty()) port_ = ListeningSocket::boundPort(fd);
        sockets_.push_back(fd);
        acceptThreads_.emplace_back([this, fd, signal = stopSignal_] { acceptLoop(fd, signal); });
    }
}

void POSIXHTTPServer::stop() {
    std::vector<std::thread> threads;
    std::vector<int> sockets;
    int signal = -1;
    {
        std::lock_guard guard(lock_);
        threads.swap(acceptThreads_);
        sockets.swap(sockets_);
        signal = stopSignal_;
        stopSignal_ = -1;
        port_ = 0;
    }
    if (signal >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(signal, &one, sizeof one);
    }
    for (auto& t : threads) t.join();
    for (const int fd : sockets) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    if (signal >= 0) ::close(signal);
}

void POSIXHTTPServer::acceptLoop(int listener, int stopSignal) {
    ::pthread_setname_np(::pthread_self(), "qv.http.accept");
    int waitMs = -1;
    for (;;) {
        pollfd polls[2] = {{listener, POLLIN, 0}, {stopSignal, POLLIN, 0}};
        // While out of descriptors only the stop signal is watched, for a moment.
        const int r = ::poll(waitMs < 0 ? polls : polls + 1, waitMs < 0 ? 2 : 1, waitMs);
        if (r < 0 && errno != EINTR) return;
        if (polls[1].revents & POLLIN) return;
        if (waitMs >= 0) {
            waitMs = -1;
            continue;
        }
        if (!(polls[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            loop_->admit(fd);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            waitMs = acceptPauseMs;
            continue;
        }
        // Every other failure concerns one connection only (reset before it was taken, a signal,
        // nothing left after a wake-up): take the next.
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
    }
}

int POSIXHTTPServer::open() const { return loop_->open(); }

std::uint16_t POSIXHTTPServer::port() const {
    std::lock_guard guard(lock_);
    return port_;
}

}  // namespace qv
