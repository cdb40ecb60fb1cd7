// Finding boards: in a network namespace of its own (lo up, multicast on) a small responder on
// port 7373 answers every ping with an announcement; the discovery hands it on with the loopback
// adapter filled in, and finds nothing while loopback adapters are left out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BoardFixtures.h"
#include "BoardPacketDecoder.h"
#include "NetCore/powerboards/TovrelindaxDiscovery.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "support/NetNamespace.h"
#include "support/WaitFor.h"

namespace T = qv::Tovrelindax;

namespace {

constexpr const char* insideVariable = "QV_BOARD_DISCOVERY_INSIDE";

// Answers each one-byte ping with an announcement; also sends a monitoring answer and an empty
// and a broken datagram first, which the discovery must drop. Bound to [::1]:7373, where boards
// simulated on this host listen.
class Responder {
public:
    Responder() {
        fd_ = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(T::port);
        address.sin6_addr = in6addr_loopback;
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (ok_) thread_ = std::thread([this] { serve(); });
    }
    ~Responder() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    int pings() const { return pings_; }

private:
    void serve() {
        const auto announcement = boardtest::hex(boardtest::rackHead());
        const auto monitoring = boardtest::hex(boardtest::monitoringPacket(1));
        const auto broken = boardtest::hex("01 09 00 00");
        while (!stopping_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1) continue;
            std::uint8_t buffer[512];
            sockaddr_in6 from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got != 1 || buffer[0] != 0) continue;
            ++pings_;
            const auto* to = reinterpret_cast<const sockaddr*>(&from);
            ::sendto(fd_, "", 0, 0, to, length);
            ::sendto(fd_, broken.data(), broken.size(), 0, to, length);
            ::sendto(fd_, monitoring.data(), monitoring.size(), 0, to, length);
            ::sendto(fd_, announcement.data(), announcement.size(), 0, to, length);
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> pings_{0};
};

struct Heard {
    std::mutex mutex;
    std::vector<T::Rack> racks;

    void add(T::Rack rack) {
        std::lock_guard guard(mutex);
        racks.push_back(std::move(rack));
    }
    std::vector<T::Rack> all() {
        std::lock_guard guard(mutex);
        return racks;
    }
};

TEST(TovrelindaxDiscovery, FindsBoardsOnTheLoopbackInItsOwnNamespace) {
    qvtest::NetNamespace ns("qvboards");
    if (!ns.made()) GTEST_SKIP() << "kein Netz-Namensraum (nur als root möglich)";
    ASSERT_TRUE(ns.sh("ip link set lo up && ip link set lo multicast on"));
    const auto result = ns.runThisProgram(insideVariable, "TovrelindaxDiscoveryInside.*", 60);
    if (result.output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 2 tests"), std::string::npos) << result.output;
}

// The parts that run inside the namespace.
TEST(TovrelindaxDiscoveryInside, LoopbackBoardIsFoundWhenLoopbackIsIncluded) {
    if (!std::getenv(insideVariable)) GTEST_SKIP() << "läuft nur im Netz-Namensraum des Discovery-Tests";
    Responder responder;
    if (!responder.ok()) GTEST_SKIP() << "Port 7373 im Namensraum nicht nutzbar";

    Heard heard;
    qv::TovrelindaxDiscovery discovery([&](T::Rack rack) { heard.add(std::move(rack)); });
    discovery.setIncludeLoopback(true);
    discovery.start();
    ASSERT_TRUE(qvtest::waitFor([&] { return heard.all().size() >= 2; }, std::chrono::seconds(10)))
        << "Pings: " << responder.pings();
    discovery.stop();

    const auto racks = heard.all();
    for (const auto& rack : racks) {  // only announcements: the other datagrams were dropped
        EXPECT_EQ(rack.mac, "001a2b3c4d5e");
        EXPECT_EQ(rack.interfaceName, "lo");
        EXPECT_EQ(rack.ipv6, "::1");
        EXPECT_EQ(rack.scopeID, 1u);  // the sender carries no scope: the adapter's index
        EXPECT_EQ(rack.name, "Board");
    }

    // After stop: no more pings, and a new start pings again at once.
    const int pingsAfterStop = responder.pings();
    const std::size_t heardAfterStop = racks.size();
    discovery.start();
    EXPECT_TRUE(qvtest::waitFor([&] { return heard.all().size() > heardAfterStop; }, std::chrono::seconds(10)));
    EXPECT_GT(responder.pings(), pingsAfterStop);
    discovery.stop();
}

TEST(TovrelindaxDiscoveryInside, NothingIsFoundWithoutLoopbackOrWhenTheFilterRefuses) {
    if (!std::getenv(insideVariable)) GTEST_SKIP() << "läuft nur im Netz-Namensraum des Discovery-Tests";
    Responder responder;
    if (!responder.ok()) GTEST_SKIP() << "Port 7373 im Namensraum nicht nutzbar";

    Heard heard;
    {
        qv::TovrelindaxDiscovery off([&](T::Rack rack) { heard.add(std::move(rack)); });
        off.start();
        qv::TovrelindaxDiscovery refused([&](T::Rack rack) { heard.add(std::move(rack)); });
        refused.setIncludeLoopback(true);
        refused.setInterfaceFilter([](const std::string& name) { return name != "lo"; });
        refused.start();
        // Bounded wait through several ticks: nothing may arrive (the destructors stop both).
        EXPECT_FALSE(qvtest::waitFor([&] { return !heard.all().empty() || responder.pings() > 0; },
                                     std::chrono::milliseconds(2500)));
    }
    EXPECT_EQ(responder.pings(), 0);
    EXPECT_TRUE(heard.all().empty());
}

}  // namespace
