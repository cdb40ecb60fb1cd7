#include "NetCore/powerboards/TovrelindaxDiscovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

#include "NetCore/net/Posix.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"

namespace qv {

namespace {

struct LinkInterface {
    std::string name;
    std::uint32_t scope = 0;
    sockaddr_in6 addr{};
    bool loopback = false;
};

struct BoundSocket {
    int fd = -1;
    std::uint32_t scope = 0;
    std::string name;
    // Where the ping goes: ff02::1, or on a loopback adapter its own address. Linux sends no
    // multicast through the loopback device (it finds no neighbour entry for the group there), and
    // on that link every node is this host, so the unicast reaches the same listeners.
    in6_addr target{};
};

bool linkLocal(const in6_addr& address) { return address.s6_addr[0] == 0xFE && (address.s6_addr[1] & 0xC0) == 0x80; }

bool excludedName(std::string_view name) {
    for (std::string_view prefix : {"utun", "awdl", "llw", "anpi"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

// The settings (any thread, under `lock`) and the running discovery thread. All sockets belong to
// the thread; it closes them when it ends.
struct TovrelindaxDiscovery::State {
    Handler handler;

    std::mutex lock;
    bool includeLoopback = false;
    InterfaceFilter filter;

    std::mutex control;  // start/stop
    std::thread thread;
    int wakeFd = -1;  // eventfd: stop (value ≥ 2^32) or tick now
    std::atomic<bool> stopping{false};
    std::atomic<bool> tickNow{false};
    std::atomic<bool> detached{false};  // set on the thread itself when stop() came from the handler

    std::vector<LinkInterface> linkLocalInterfaces() {
        bool loopback = false;
        InterfaceFilter accept;
        {
            std::lock_guard guard(lock);
            loopback = includeLoopback;
            accept = filter;
        }
        std::vector<LinkInterface> list;
        ifaddrs* all = nullptr;
        if (::getifaddrs(&all) != 0 || !all) return list;
        for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || entry->ifa_addr->sa_family != AF_INET6) continue;
            const bool isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            const std::string name = entry->ifa_name ? entry->ifa_name : "";
            if (isLoopback && !loopback) continue;
            if (accept && !accept(name)) continue;
            if (excludedName(name)) continue;
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            if (!isLoopback && !linkLocal(address->sin6_addr)) continue;
            const unsigned index = ::if_nametoindex(name.c_str());
            if (index == 0) continue;
            list.push_back({name, index, *address, isLoopback});
        }
        ::freeifaddrs(all);
        return list;
    }

    void bindInterfaces(std::vector<BoundSocket>& sockets) {
        const auto list = linkLocalInterfaces();
        std::erase_if(sockets, [&](const BoundSocket& socket) {
            const bool gone = std::none_of(list.begin(), list.end(),
                                           [&](const LinkInterface& link) { return link.scope == socket.scope; });
            if (gone) Posix::close(socket.fd);
            return gone;
        });
        for (const auto& link : list) {
            if (std::any_of(sockets.begin(), sockets.end(),
                            [&](const BoundSocket& socket) { return socket.scope == link.scope; }))
                continue;
            const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
            if (fd < 0) continue;
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            const unsigned index = link.scope;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &index, sizeof index);
            sockaddr_in6 local = link.addr;
            local.sin6_family = AF_INET6;
            local.sin6_port = 0;
            local.sin6_scope_id = link.scope;
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                Posix::close(fd);
                continue;
            }
            BoundSocket bound{fd, link.scope, link.name, {}};
            if (link.loopback) bound.target = link.addr.sin6_addr;
            else ::inet_pton(AF_INET6, "ff02::1", &bound.target);
            sockets.push_back(std::move(bound));
        }
    }

    static void ping(const std::vector<BoundSocket>& sockets) {
        const std::uint8_t ping = static_cast<std::uint8_t>(Tovrelindax::Command::ping);
        for (const auto& socket : sockets) {
            sockaddr_in6 target{};
            target.sin6_family = AF_INET6;
            target.sin6_port = htons(Tovrelindax::port);
            target.sin6_addr = socket.target;
            target.sin6_scope_id = socket.scope;
            ::sendto(socket.fd, &ping, 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        }
    }

    void receive(const BoundSocket& socket, std::vector<std::uint8_t>& buffer) {
        sockaddr_in6 sender{};
        socklen_t length = sizeof sender;
        const ssize_t count = ::recvfrom(socket.fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&sender), &length);
        if (count < 1 || sender.sin6_family != AF_INET6) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET6, &sender.sin6_addr, text, sizeof text)) return;
        Tovrelindax::Response response;
        try {
            response = Tovrelindax::parse(std::span(buffer.data(), static_cast<std::size_t>(count)), text);
        } catch (const std::exception&) {
            return;  // not a board's packet: dropped
        }
        auto* rack = std::get_if<Tovrelindax::Rack>(&response);
        if (!rack) return;
        rack->ipv6 = text;
        rack->scopeID = sender.sin6_scope_id != 0 ? sender.sin6_scope_id : socket.scope;
        rack->interfaceName = socket.name;
        try {
            handler(std::move(*rack));
        } catch (const std::exception&) {
            // The owner's trouble; the discovery goes on.
        }
    }

    void run(int wake) {
        using Steady = std::chrono::steady_clock;
        std::vector<BoundSocket> sockets;
        std::vector<std::uint8_t> buffer(65536);
        bindInterfaces(sockets);
        auto next = Steady::now();
        while (!stopping) {
            auto now = Steady::now();
            if (tickNow.exchange(false)) next = now;
            if (now >= next) {
                bindInterfaces(sockets);
                ping(sockets);
                next += std::chrono::seconds(1);
                if (next <= now) next = now + std::chrono::seconds(1);  // after a stall: no burst
                now = Steady::now();
            }
            std::vector<pollfd> watch{{wake, POLLIN, 0}};
            for (const auto& socket : sockets) watch.push_back({socket.fd, POLLIN, 0});
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            const int ready = ::poll(watch.data(), watch.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
            if (ready <= 0) continue;
            if (watch[0].revents & POLLIN) {
                std::uint64_t value = 0;
                [[maybe_unused]] const auto got = ::read(wake, &value, sizeof value);
            }
            // Indexes, not iterators: the handler cannot touch `sockets`, but stay safe anyway.
            for (std::size_t i = 1; i < watch.size() && !stopping; ++i)
                if (watch[i].revents & (POLLIN | POLLERR)) receive(sockets[i - 1], buffer);
        }
        for (const auto& socket : sockets) Posix::close(socket.fd);
        if (detached) Posix::close(wake);
    }
};

TovrelindaxDiscovery::TovrelindaxDiscovery(Handler handler) : state_(std::make_shared<State>()) {
    state_->handler = std::move(handler);
}

TovrelindaxDiscovery::~TovrelindaxDiscovery() { stop(); }

void TovrelindaxDiscovery::setIncludeLoopback(bool on) {
    std::lock_guard guard(state_->lock);
    state_->includeLoopback = on;
}

void TovrelindaxDiscovery::setInterfaceFilter(InterfaceFilter filter) {
    std::lock_guard guard(state_->lock);
    state_->filter = std::move(filter);
}

void TovrelindaxDiscovery::start() {
    std::lock_guard guard(state_->control);
    if (state_->thread.joinable()) {
        // Already running: the schedule starts over with a rescan and a ping at once.
        state_->tickNow = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto put = ::write(state_->wakeFd, &one, sizeof one);
        return;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) return;
    state_->wakeFd = wake;
    state_->stopping = false;
    state_->tickNow = false;
    state_->detached = false;
    state_->thread = std::thread([state = state_, wake] { state->run(wake); });
}

void TovrelindaxDiscovery::stop() {
    std::lock_guard guard(state_->control);
    if (!state_->thread.joinable()) return;
    state_->stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto put = ::write(state_->wakeFd, &one, sizeof one);
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        // Called from the handler: the thread closes its sockets and its wake descriptor once the
        // handler returns; a later start makes new ones.
        state_->detached = true;
        state_->thread.detach();
        state_->wakeFd = -1;
        return;
    }
    state_->thread.join();
    Posix::close(state_->wakeFd);
    state_->wakeFd = -1;
}

}  // namespace qv
