// The simulator on the wire, each test in a network namespace of its own (port 7373 is fixed):
// pings, monitoring requests, refused requests, the taken port, stop and run again, and a
// missing loopback address.
#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BoardPacketReader.h"
#include "NetCore/net/NetError.h"

namespace qv {
namespace {

namespace board = qvtest::board;
using Unit = TovrelindaxSimulator::Unit;

// Empty when this thread now runs in a fresh network namespace (with `lo` up when asked).
std::string freshNetwork(bool loopbackUp = true) {
    if (::unshare(CLONE_NEWNET) != 0)
        return std::string("kein eigener Netz-Namensraum (") + std::strerror(errno) + ")";
    if (loopbackUp && std::system("ip link set lo up >/dev/null 2>&1") != 0) return "lo ließ sich nicht starten";
    return {};
}

sockaddr_in6 loopbackPort() {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(7373);
    return address;
}

struct FD {
    int fd;
    ~FD() {
        if (fd >= 0) ::close(fd);
    }
};

bool readable(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
}

// Sends one datagram to [::1]:7373 and collects the answers until none has come for `quietMs`.
std::vector<std::vector<std::uint8_t>> ping(std::vector<std::uint8_t> datagram, int quietMs = 500) {
    FD s{::socket(AF_INET6, SOCK_DGRAM, 0)};
    const auto to = loopbackPort();
    ::sendto(s.fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    std::vector<std::vector<std::uint8_t>> answers;
    while (answers.size() < 16 && readable(s.fd, quietMs)) {
        std::vector<std::uint8_t> buffer(4096);
        const auto n = ::recv(s.fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        buffer.resize(static_cast<std::size_t>(n));
        answers.push_back(std::move(buffer));
    }
    return answers;
}

std::vector<std::uint8_t> frame(std::uint16_t length, std::uint8_t command, std::uint32_t id,
                                const std::array<std::uint8_t, 6>& mac) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8), command};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    bytes.insert(bytes.end(), mac.begin(), mac.end());
    return bytes;
}

// Sends a request over TCP and reads until the simulator closes (at most 5 s). None when the
// connection could not be made.
std::optional<std::vector<std::uint8_t>> exchange(const std::vector<std::uint8_t>& request) {
    FD s{::socket(AF_INET6, SOCK_STREAM, 0)};
    const auto to = loopbackPort();
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
    ::send(s.fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::vector<std::uint8_t> answer;
    std::uint8_t buffer[8192];
    while (readable(s.fd, 5000)) {
        const auto n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.insert(answer.end(), buffer, buffer + n);
    }
    return answer;
}

class TovrelindaxSimWire : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto reason = freshNetwork(); !reason.empty()) GTEST_SKIP() << reason;
        sim.setUnits(TovrelindaxSimulator::presets());
    }
    TovrelindaxSimulator sim;
};

TEST_F(TovrelindaxSimWire, PingIsAnsweredWithOneAnnouncementPerBoard) {
    ASSERT_NO_THROW(sim.run());
    ASSERT_TRUE(sim.isRunning());
    const auto answers = ping({0x00});
    ASSERT_EQ(answers.size(), 3u);
    const auto& presets = TovrelindaxSimulator::presets();
    for (std::size_t i = 0; i < 3; ++i) {
        const auto a = board::announcement(answers[i]);
        EXPECT_EQ(a.name, presets[i].name);
        EXPECT_EQ(a.version, presets[i].udpVersion);
        EXPECT_EQ(a.type, 0);
    }
    EXPECT_TRUE(ping({0x07}).empty()) << "only the ping command is answered";

    auto units = presets;
    units[0].faults.offline = true;
    sim.setUnits(units);
    const auto two = ping({0x00});
    ASSERT_EQ(two.size(), 2u) << "an offline board stays silent";
    EXPECT_EQ(board::announcement(two[0]).name, "SIM N39 Bühne");
}

// Sends one byte to ff02::1 on `lo`; false when the kernel refuses.
bool multicastPing(int fd, std::uint16_t port) {
    unsigned lo = ::if_nametoindex("lo");
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &lo, sizeof lo);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "ff02::1", &to.sin6_addr);
    to.sin6_port = htons(port);
    to.sin6_scope_id = lo;
    const std::uint8_t pingByte = 0;
    return ::sendto(fd, &pingByte, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 1;
}

TEST_F(TovrelindaxSimWire, MulticastPingOnLoopbackIsAnswered) {
    ASSERT_NO_THROW(sim.run());
    std::system("ip link set lo multicast on >/dev/null 2>&1; ip -6 route add multicast ff00::/8 dev lo table local >/dev/null 2>&1");
    // A plain listener on another port first: some kernels deliver no multicast on `lo` at all.
    FD control{::socket(AF_INET6, SOCK_DGRAM, 0)};
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(7374);
    ::bind(control.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    FD s{::socket(AF_INET6, SOCK_DGRAM, 0)};
    if (!multicastPing(s.fd, 7374) || !readable(control.fd, 1000))
        GTEST_SKIP() << "dieser Kernel stellt Multicast auf lo nicht zu";
    ASSERT_TRUE(multicastPing(s.fd, 7373));
    int answers = 0;
    std::uint8_t buffer[4096];
    while (answers < 3 && readable(s.fd, 2000))
        if (::recv(s.fd, buffer, sizeof buffer, 0) > 0) ++answers;
    EXPECT_EQ(answers, 3);
}

TEST_F(TovrelindaxSimWire, MonitoringRequestForABoardIsAnswered) {
    ASSERT_NO_THROW(sim.run());
    const auto& presets = TovrelindaxSimulator::presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(presets[i].name);
        const auto bytes = exchange(frame(13, 7, 1000 + static_cast<std::uint32_t>(i), presets[i].mac));
        ASSERT_TRUE(bytes);
        ASSERT_FALSE(bytes->empty());
        const auto a = board::answer(*bytes, presets[i].udpVersion == 1 ? 2 : 4);
        EXPECT_EQ(a.prefix, bytes->size());
        EXPECT_EQ(a.commandID, 1000 + i);
        EXPECT_EQ(a.channels.size(), static_cast<std::size_t>(presets[i].channels));
    }
    EXPECT_EQ(sim.requests(), 3);

    auto longer = frame(15, 7, 9, presets[0].mac);
    longer.push_back(0xEE);
    longer.push_back(0xEE);
    const auto extra = exchange(longer);
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->empty()) << "bytes after the MAC are ignored";

    auto units = presets;
    units[1].faults.residual = true;
    sim.setUnits(units);
    const auto faulty = exchange(frame(13, 7, 5, presets[1].mac));
    ASSERT_TRUE(faulty);
    EXPECT_EQ(board::answer(*faulty, 4).channels[9].residual.status, 3) << "a fault applies to the next request";
}

TEST_F(TovrelindaxSimWire, RequestsThatDoNotFitAreClosedWithoutAnswer) {
    ASSERT_NO_THROW(sim.run());
    auto units = TovrelindaxSimulator::presets();
    units[2].faults.offline = true;
    sim.setUnits(units);
    const std::array<std::uint8_t, 6> unknown{0xB8, 0x27, 0xEB, 0x51, 0x00, 0x99};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> request;
    };
    const Case cases[] = {
        {"a MAC no board has", frame(13, 7, 1, unknown)},
        {"length field 12", frame(12, 7, 1, units[0].mac)},
        {"the kW command", frame(13, 0x1E, 1, units[0].mac)},
        {"an offline board", frame(13, 7, 1, units[2].mac)},
    };
    for (const auto& c : cases) {
        const auto answer = exchange(c.request);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_TRUE(answer->empty()) << c.what;
    }
    EXPECT_EQ(sim.requests(), 0) << "nothing refused is counted";
}

TEST_F(TovrelindaxSimWire, ASecondSimulatorFindsThePortTaken) {
    ASSERT_NO_THROW(sim.run());
    TovrelindaxSimulator second;
    try {
        second.run();
        FAIL() << "the second simulator ran";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::socket);
        EXPECT_EQ(std::string(error.what()).rfind("Netzwerkfehler: Port 7373 belegt: ", 0), 0u) << error.what();
        EXPECT_GT(error.text().size(), std::string("Port 7373 belegt: ").size()) << "the system's reason follows";
    }
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(ping({0x00}).size(), 3u) << "the first one still answers";
}

TEST_F(TovrelindaxSimWire, StopsAndRunsAgain) {
    ASSERT_NO_THROW(sim.run());
    ASSERT_NO_THROW(sim.run()) << "a second run while running does nothing";
    const auto mac = TovrelindaxSimulator::presets()[0].mac;
    ASSERT_TRUE(exchange(frame(13, 7, 1, mac)));
    sim.stop();
    EXPECT_FALSE(sim.isRunning());
    EXPECT_FALSE(exchange(frame(13, 7, 2, mac))) << "nobody listens after stop";
    EXPECT_TRUE(ping({0x00}).empty());
    sim.stop();  // harmless

    ASSERT_NO_THROW(sim.run());
    EXPECT_TRUE(sim.isRunning());
    const auto again = exchange(frame(13, 7, 3, mac));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->empty());
    EXPECT_EQ(sim.requests(), 2) << "the counter keeps counting";
    EXPECT_EQ(ping({0x00}).size(), 3u);
}

TEST(TovrelindaxSimLoopback, WithoutTheLoopbackAddressRunFailsAndNothingListens) {
    if (const auto reason = freshNetwork(false); !reason.empty()) GTEST_SKIP() << reason;
    TovrelindaxSimulator sim;
    sim.setUnits(TovrelindaxSimulator::presets());
    EXPECT_THROW(sim.run(), NetError);
    EXPECT_FALSE(sim.isRunning());
    // The datagram port was given back: nothing answers on any other address in its place.
    FD probe{::socket(AF_INET6, SOCK_DGRAM, 0)};
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(7373);
    EXPECT_EQ(::bind(probe.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0) << std::strerror(errno);
}

}  // namespace
}  // namespace qv
