// Live capture on the loopback adapter. Each test runs in a private network namespace of its own
// thread (so no datagram reaches a real Art-Net receiver of this machine, and parallel test
// programs do not see each other's traffic); without the right to create one it skips.
#include "netcore/capture/CaptureCollector.h"

#include "NetCore/net/NetError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qv {
namespace {

using namespace capturetest;
using namespace std::chrono_literals;

// Runs `body` on a thread that has left the machine's network for a new namespace with "lo" up.
// Answers the reason when that is not possible.
std::optional<std::string> inPrivateNetwork(const std::function<void()>& body) {
    std::optional<std::string> problem;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            problem = std::string("no private network namespace (needs root / CAP_SYS_ADMIN): ") + std::strerror(errno);
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0) ::close(fd);
        if (!up) {
            problem = std::string("loopback adapter of the private namespace stays down: ") + std::strerror(errno);
            return;
        }
        try {
            body();
        } catch (const NetError& e) {
            // Allowed to make a namespace but not to open a packet socket (a restricted container).
            if (e.text().rfind("Mitschnitt auf lo ", 0) == 0) {
                problem = std::string("no live capture on lo here: ") + e.what();
            } else {
                ADD_FAILURE() << e.what();
            }
        }
    });
    worker.join();
    return problem;
}

// A UDP sender on 127.0.0.1, created in the calling thread's namespace.
class LoopbackSender {
public:
    LoopbackSender() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~LoopbackSender() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void send(std::uint16_t port, const Bytes& payload) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Nobody listens: the datagram still crosses the adapter, which is all the capture needs.
        ::sendto(fd_, payload.data(), payload.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd_;
};

bool hasUdpPayload(const std::vector<Event>& events, std::uint16_t port, const Bytes& payload) {
    return std::any_of(events.begin(), events.end(), [&](const Event& e) {
        const auto* u = std::get_if<PacketCapture::Udp>(&e);
        return u != nullptr && u->dstPort == port && u->payload == payload;
    });
}

TEST(PacketCaptureLive, SeesALoopbackDatagramToAWatchedPortOnly) {
    const Bytes probe = text("qv-capture-probe");
    const Bytes ignored = text("qv-capture-ignored");
    const auto skip = inPrivateNetwork([&] {
        CaptureCollector collector;
        PacketCapture capture("lo");
        capture.start(collector.handler());
        ASSERT_TRUE(capture.running());
        LoopbackSender sender;
        ASSERT_TRUE(sender.ok());
        // The capture socket may need a moment before it sees traffic: resend until seen (bounded).
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            sender.send(40000, ignored);
            sender.send(6454, probe);
            seen = collector.waitUntil([&] { return hasUdpPayload(collector.eventsLocked(), 6454, probe); }, 250ms);
        }
        capture.stop();
        ASSERT_TRUE(seen) << "no Art-Net datagram seen on lo within 10 s";

        for (const auto& e : collector.events()) {
            const auto* u = std::get_if<PacketCapture::Udp>(&e);
            ASSERT_NE(u, nullptr) << "only UDP was sent";
            EXPECT_EQ(u->src, "127.0.0.1");
            EXPECT_EQ(u->dst, "127.0.0.1");
            EXPECT_EQ(u->dstPort, 6454) << "the capture filter lets no other port through";
            EXPECT_EQ(u->payload, probe);
        }
    });
    if (skip) GTEST_SKIP() << *skip;
}

TEST(PacketCaptureLive, StopRacesTheCaptureThreadUnderTraffic) {
    const Bytes payload = text("qv-capture-load");
    const auto skip = inPrivateNetwork([&] {
        LoopbackSender sender;
        ASSERT_TRUE(sender.ok());
        std::atomic<bool> sending{true};
        std::thread traffic([&] {
            const auto end = std::chrono::steady_clock::now() + 30s;
            while (sending.load() && std::chrono::steady_clock::now() < end) {
                sender.send(5568, payload);
                std::this_thread::sleep_for(200us);
            }
        });

        CaptureCollector collector;
        PacketCapture capture("lo");
        int withEvents = 0;
        for (int i = 0; i < 30; ++i) {
            capture.start(collector.handler());
            if (i % 3 == 0) {
                // Stop while the thread is delivering.
                if (collector.waitForEvents(collector.eventCount() + 1, 2s)) ++withEvents;
            } else if (i % 3 == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 7));
            }
            capture.stop();
            const std::size_t delivered = collector.eventCount();
            EXPECT_FALSE(capture.running());
            // The thread was joined: whatever is still on the wire reaches nobody.
            if (i % 10 == 0) {
                EXPECT_FALSE(collector.waitForEvents(delivered + 1, 30ms));
            } else {
                EXPECT_EQ(collector.eventCount(), delivered);
            }
        }
        sending = false;
        traffic.join();
        EXPECT_GT(withEvents, 0) << "the capture never saw the traffic";
    });
    if (skip) GTEST_SKIP() << *skip;
}

}  // namespace
}  // namespace qv
