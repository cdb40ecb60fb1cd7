#include "core/net/TCPSocket.h"

#include "core/modbus/ModbusError.h"
#include "core/net/Deadline.h"
#include "core/net/SocketErrorText.h"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) ::freeaddrinfo(head);
    }
};

// The outcome of one name lookup, shared with the thread that runs it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = EAI_FAIL;
    addrinfo* result = nullptr;
    ~Lookup() {
        if (result) ::freeaddrinfo(result);
    }
};

// Resolves host and port. A numeric address needs no lookup; a name is looked up on a helper
// thread so that a resolver that hangs cannot hold the caller longer than `timeout`. A lookup that
// is still running when the time is up finishes on its own and frees its result.
bool resolve(const std::string& host, std::uint16_t port, double timeout, AddressList& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    const std::string service = std::to_string(port);

    addrinfo numericHints = hints;
    numericHints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (::getaddrinfo(host.c_str(), service.c_str(), &numericHints, &out.head) == 0) return out.head != nullptr;
    out.head = nullptr;
    if (host.empty()) return false;

    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, service, hints] {
            addrinfo* result = nullptr;
            const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->result = result;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, Deadline::after(timeout).at(), [&] { return lookup->finished; })) return false;
    if (lookup->status != 0 || !lookup->result) return false;
    out.head = lookup->result;  // ownership moves to the caller
    lookup->result = nullptr;
    return true;
}

bool setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

timeval toTimeval(double seconds) {
    timeval tv{};
    if (!(seconds > 0)) seconds = 0;
    if (seconds > 86400.0 * 365) seconds = 86400.0 * 365;
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
    // A zero time-out would mean "wait for ever" to the kernel.
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1000;
    return tv;
}

}  // namespace

int TCPSocket::connect(const std::string& host, std::uint16_t port, double timeout,
                       const std::optional<std::string>& adapter) {
    const bool bound = adapter && !adapter->empty();
    if (bound && ::if_nametoindex(adapter->c_str()) == 0)
        throw ModbusError::connect("Adapter " + *adapter + " ist nicht vorhanden");

    AddressList addresses;
    if (!resolve(host, port, timeout, addresses)) throw ModbusError::resolve(host);

    const std::string timeoutText =
        "Zeitüberschreitung (" + host + ":" + std::to_string(port) + " nicht erreichbar)";
    std::string lastError = timeoutText;
    for (addrinfo* ai = addresses.head; ai; ai = ai->ai_next) {
        const auto deadline = Deadline::after(timeout);
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = socketErrorText(errno);
            continue;
        }
        auto fail = [&](const std::string& text) {
            ::close(fd);
            lastError = text;
        };
        if (bound && ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, adapter->c_str(),
                                  static_cast<socklen_t>(adapter->size())) != 0) {
            // Never fall back to an unbound socket: the traffic would leave on another adapter.
            fail(socketErrorText(errno));
            continue;
        }
        if (!setBlocking(fd, false)) {
            fail(socketErrorText(errno));
            continue;
        }
        bool connected = false;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS || errno == EINTR) {
            bool timedOut = false;
            for (;;) {
                const int left = deadline.millisLeft();
                if (left <= 0) {
                    timedOut = true;
                    break;
                }
                pollfd p{fd, POLLOUT, 0};
                const int r = ::poll(&p, 1, left);
                if (r > 0) break;
                if (r == 0) {
                    timedOut = true;
                    break;
                }
                if (errno != EINTR) break;  // the socket error below tells what happened
            }
            if (timedOut) {
                fail(timeoutText);
                continue;
            }
            int soError = 0;
            socklen_t length = sizeof soError;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0) soError = errno;
            if (soError != 0) {
                fail(socketErrorText(soError));
                continue;
            }
            connected = true;
        } else {
            fail(socketErrorText(errno));
            continue;
        }
        if (!connected) continue;

        if (!setBlocking(fd, true)) {
            fail(socketErrorText(errno));
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval tv = toTimeval(timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        return fd;
    }
    throw ModbusError::connect(lastError);
}

}  // namespace qv
