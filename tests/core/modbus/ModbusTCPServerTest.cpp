#include "DemoMeterServer.h"
#include "ScriptedModbusPeer.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTCPClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace qv {
namespace {

using test::Bytes;
using test::DemoMeterServer;
using test::tcpAnswer;

// A plain socket to the server that sends raw frames and reads raw answers, each wait bounded.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    bool connected() const { return connected_; }

    void send(const Bytes& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One answer frame (header and data unit), or nothing on time-out or close.
    std::optional<Bytes> answer(int timeoutMs = 1000) {
        Bytes frame(7);
        if (!read(frame.data(), 7, timeoutMs)) return std::nullopt;
        const int length = (frame[4] << 8) | frame[5];
        frame.resize(6 + length);
        if (length > 1 && !read(frame.data() + 7, length - 1, timeoutMs)) return std::nullopt;
        return frame;
    }

    // True when the server ends the connection within the wait: closed, or reset when it still
    // held unread bytes of ours.
    bool closedByPeer(int timeoutMs = 2000) {
        std::uint8_t byte;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        const ssize_t got = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }

private:
    bool read(std::uint8_t* buffer, std::size_t n, int timeoutMs) {
        std::size_t have = 0;
        while (have < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t got = ::recv(fd_, buffer + have, n - have, 0);
            if (got <= 0) return false;
            have += static_cast<std::size_t>(got);
        }
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
};

// A request frame with the given data unit, transaction id 0x1234 and unit 9.
Bytes request(const Bytes& pdu) {
    Bytes frame = tcpAnswer(0x1234, pdu, 9);
    return frame;
}

TEST(ModbusTCPServer, ServesTheDemoMeterToTheTCPClient) {
    DemoMeterServer demo;
    ModbusTCPClient client("127.0.0.1", demo.port(), 1, 2.0);
    for (std::uint8_t function : {3, 4}) {
        const auto words = client.readRegisters(function, 19000, 122);
        ASSERT_EQ(words.size(), 122u);
        const MeterValues values = JanitzaRegisterMap::decode(words);
        EXPECT_EQ(values.at(19052), 1.0);
        EXPECT_NEAR(values.at(19000), 230, 3);
    }
    EXPECT_NO_THROW(client.writeSingleRegister(19000, 7));
    EXPECT_EQ(demo.server().requests(), 3u);
}

// The answers of the server as bytes on the wire: the request's transaction id and unit, protocol
// 0, the length of what follows, then the answer data unit.
TEST(ModbusTCPServer, AnswersRequestsByteExactly) {
    DemoMeterServer demo;
    struct Case {
        const char* name;
        Bytes pdu;
        Bytes answer;
    };
    const Case cases[] = {
        {"126 registers", {0x03, 0x4A, 0x38, 0x00, 0x7E}, {0x83, 0x03}},
        {"0 registers", {0x04, 0x4A, 0x38, 0x00, 0x00}, {0x84, 0x03}},
        {"read too short", {0x03, 0x4A, 0x38, 0x00}, {0x83, 0x03}},
        {"function 16", {0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00}, {0x90, 0x01}},
        {"function code with the high bit", {0x85, 0x00}, {0x85, 0x01}},
        {"address 0 of the demo meter", {0x03, 0x00, 0x00, 0x00, 0x02}, {0x83, 0x02}},
        {"write", {0x06, 0x00, 0x10, 0x12, 0x34}, {0x06, 0x00, 0x10, 0x12, 0x34}},
        {"write with trailing bytes", {0x06, 0x00, 0x10, 0x12, 0x34, 0xFF}, {0x06, 0x00, 0x10, 0x12, 0x34}},
        {"write too short", {0x06, 0x00, 0x10, 0x12}, {0x86, 0x03}},
    };
    RawConnection connection(demo.port());
    ASSERT_TRUE(connection.connected());
    for (const Case& c : cases) {
        connection.send(request(c.pdu));
        EXPECT_EQ(connection.answer(), tcpAnswer(0x1234, c.answer, 9)) << c.name;
    }
    // A read answer: function, byte count, then the words.
    connection.send(request({0x04, 0x4A, 0x84, 0x00, 0x02}));  // 19076: delivered energy, always 0
    EXPECT_EQ(connection.answer(), tcpAnswer(0x1234, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00}, 9));
}

TEST(ModbusTCPServer, LengthFieldBelowTwoEndsTheConnectionWithoutAnswer) {
    DemoMeterServer demo;
    RawConnection connection(demo.port());
    connection.send({0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01});
    EXPECT_TRUE(connection.closedByPeer());
    EXPECT_EQ(demo.server().requests(), 0u);
}

// A device behind the server that fails in the given way.
class FailingDevice final : public ModbusTransport {
public:
    explicit FailingDevice(std::function<std::vector<std::uint16_t>()> read) : read_(std::move(read)) {}
    std::vector<std::uint16_t> readRegisters(std::uint8_t, std::uint16_t, std::uint16_t) override { return read_(); }
    void writeSingleRegister(std::uint16_t, std::uint16_t) override { throw ModbusError::timeout(); }
    void close() override {}

private:
    std::function<std::vector<std::uint16_t>()> read_;
};

TEST(ModbusTCPServer, DeviceFailuresBecomeExceptionAnswers) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint16_t>()> read;
        std::uint8_t code;
    };
    const Case cases[] = {
        {"modbus exception 6", [] () -> std::vector<std::uint16_t> { throw ModbusError::exception(6); }, 6},
        {"time-out", [] () -> std::vector<std::uint16_t> { throw ModbusError::timeout(); }, 4},
        {"other failure", [] () -> std::vector<std::uint16_t> { throw std::runtime_error("kaputt"); }, 4},
        {"too few words", [] { return std::vector<std::uint16_t>{1}; }, 4},
    };
    for (const Case& c : cases) {
        ModbusTCPServer server(0, std::make_shared<FailingDevice>(c.read));
        server.run();
        RawConnection connection(server.port());
        connection.send(request({0x03, 0x00, 0x00, 0x00, 0x02}));
        EXPECT_EQ(connection.answer(), tcpAnswer(0x1234, {0x83, c.code}, 9)) << c.name;
        connection.send(request({0x06, 0x00, 0x00, 0x00, 0x02}));
        EXPECT_EQ(connection.answer(), tcpAnswer(0x1234, {0x86, 0x04}, 9)) << c.name;
    }
}

TEST(ModbusTCPServer, SilentServerCountsRequestsAndAnswersNone) {
    DemoMeterServer demo;
    demo.server().setSilent(true);
    ModbusTCPClient client("127.0.0.1", demo.port(), 1, 0.3);
    for (int i = 0; i < 3; ++i) {
        try {
            client.readRegisters(3, 19050, 2);
            FAIL() << "a silent server answered";
        } catch (const ModbusError& error) {
            EXPECT_STREQ(error.what(), "Zeitüberschreitung – Gerät antwortet nicht");
        }
    }
    EXPECT_FALSE(client.isConnected()) << "the third time-out in a row drops the connection";
    demo.server().setSilent(false);
    EXPECT_EQ(client.readRegisters(3, 19050, 2).size(), 2u);
    // The counter sees every complete request; wait (bounded) until the server counted the last.
    for (int i = 0; i < 100 && demo.server().requests() < 4; ++i) ::poll(nullptr, 0, 10);
    EXPECT_EQ(demo.server().requests(), 4u);
}

TEST(ModbusTCPServer, RunTwiceDoesNothingAndATakenPortFails) {
    DemoMeterServer demo;
    EXPECT_TRUE(demo.server().isRunning());
    const auto port = demo.port();
    EXPECT_NO_THROW(demo.server().run());
    EXPECT_EQ(demo.port(), port);

    ModbusTCPServer second(port, std::make_shared<DemoDevice>());
    try {
        second.run();
        FAIL() << "a second server bound a taken port";
    } catch (const ModbusError& error) {
        EXPECT_EQ(error, ModbusError::connect("Port " + std::to_string(port) + " ist bereits belegt"));
        EXPECT_EQ(std::string(error.what()).rfind("Verbindung fehlgeschlagen: Port ", 0), 0u);
    }
    EXPECT_FALSE(second.isRunning());
}

TEST(ModbusTCPServer, StopEndsOpenConnectionsAndRunStartsAgain) {
    DemoMeterServer demo;
    RawConnection idle(demo.port());
    RawConnection halfRequest(demo.port());
    halfRequest.send({0x00, 0x01, 0x00});
    ASSERT_TRUE(idle.connected());
    // Make sure the server serves both before stopping.
    RawConnection probe(demo.port());
    probe.send(request({0x06, 0x00, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(probe.answer());

    demo.server().stop();
    EXPECT_FALSE(demo.server().isRunning());
    EXPECT_TRUE(idle.closedByPeer(0)) << "stop() returns only after every connection ended";
    EXPECT_TRUE(halfRequest.closedByPeer(0));
    EXPECT_TRUE(probe.closedByPeer(0));

    demo.server().run();
    ModbusTCPClient client("127.0.0.1", demo.port(), 1, 2.0);
    EXPECT_EQ(client.readRegisters(3, 19050, 2).size(), 2u);
}

TEST(ModbusTCPServer, ConnectionWithoutCompleteRequestIsClosedAfterItsTimeout) {
    DemoMeterServer demo(0, 0.2);
    RawConnection idle(demo.port());
    RawConnection partial(demo.port());
    partial.send({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03});
    EXPECT_TRUE(idle.closedByPeer(3000));
    EXPECT_TRUE(partial.closedByPeer(3000));
    EXPECT_EQ(demo.server().requests(), 0u);
}

TEST(ModbusTCPServer, ConcurrentClientsAreAllServedAndCounted) {
    DemoMeterServer demo;
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            ModbusTCPClient client("127.0.0.1", demo.port(), 1, 2.0);
            for (int i = 0; i < 5; ++i)
                if (client.readRegisters(3, 19000, 122).size() == 122u) ++answered;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answered.load(), 20);
    EXPECT_EQ(demo.server().requests(), 20u);
}

// The harness for reading the demo meter with any Modbus TCP client. By default it serves on a free
// port and reads itself once. For a manual session set QV_DEMO_METER_PORT (for example 1502) and
// QV_DEMO_METER_SECONDS (at most 600) and run only this test.
TEST(DemoMeterHarness, ServesTheDemoMeterOverModbusTCP) {
    const char* portText = std::getenv("QV_DEMO_METER_PORT");
    const char* secondsText = std::getenv("QV_DEMO_METER_SECONDS");
    const auto port = static_cast<std::uint16_t>(portText ? std::atoi(portText) : 0);
    const int seconds = secondsText ? std::clamp(std::atoi(secondsText), 0, 600) : 0;
    DemoMeterServer demo(port);
    ModbusTCPClient client("127.0.0.1", demo.port(), 1, 2.0);
    EXPECT_EQ(JanitzaRegisterMap::decode(client.readRegisters(3, 19000, 122)).size(), 61u);
    if (seconds > 0) {
        std::cout << "Demo-Zähler auf 127.0.0.1:" << demo.port() << " für " << seconds << " s" << std::endl;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
}

}  // namespace
}  // namespace qv
