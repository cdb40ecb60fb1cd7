#include "NetCore/net/UDPSocket.h"
#include "NetCore/protocols/NTP.h"

#include <atomic>
#include <gtest/gtest.h>

using qv::NTP;
using qv::UDPPacket;
using qv::UDPSocket;
using namespace std::chrono;

namespace {

using Answer = std::array<std::uint8_t, 48>;

// A time server on 127.0.0.1 built from our own server's reply, with its clock `ahead` of ours;
// `edit` may spoil the answer before it is sent.
class LoopbackTimeServer {
public:
    explicit LoopbackTimeServer(milliseconds ahead = milliseconds(0), std::function<void(Answer&)> edit = {},
                                std::function<void(const UDPPacket&)> before = {})
        : socket_(0, "ntp-server", "127.0.0.1") {
        socket_.start([this, ahead, edit, before](const UDPPacket& packet) {
            requests_++;
            if (before) before(packet);
            auto answer = NTP::reply(packet.data, packet.time + ahead, system_clock::now() + ahead, 3);
            if (!answer) return;
            if (edit) edit(*answer);
            socket_.sendFromBound(*answer, packet.sourceIP, packet.sourcePort);
        });
    }
    std::uint16_t port() const { return socket_.port(); }
    int requests() const { return requests_.load(); }

private:
    UDPSocket socket_;
    std::atomic<int> requests_{0};
};

NTP::Error::Code queryError(std::uint16_t port, const std::string& host = "127.0.0.1", double timeout = 2,
                            std::string* text = nullptr) {
    try {
        NTP::query(host, port, timeout);
    } catch (const NTP::Error& error) {
        if (text) *text = error.what();
        return error.code();
    }
    ADD_FAILURE() << "query did not fail";
    return NTP::Error::Code(0);
}

}  // namespace

TEST(NTPQuery, OwnServerTwoHundredFiftyMillisecondsAhead) {
    LoopbackTimeServer server(milliseconds(250));
    const NTP::Result result = NTP::query("127.0.0.1", server.port(), 2);
    EXPECT_NEAR(result.offset, 0.25, 0.1);
    EXPECT_GE(result.delay, -0.001);
    EXPECT_EQ(result.stratum, 3);
    EXPECT_EQ(result.referenceID, "127.127.1.0");
}

TEST(NTPQuery, AnswerFromAnotherPortIsNotTaken) {
    UDPSocket intruder(0, "fremd", "127.0.0.1");
    LoopbackTimeServer server(milliseconds(0), {}, [&](const UDPPacket& packet) {
        // A stratum 0 answer from a different port, before the real one.
        auto fake = NTP::reply(packet.data, packet.time, system_clock::now(), 0);
        intruder.sendFromBound(*fake, packet.sourceIP, packet.sourcePort);
        usleep(20000);
    });
    const NTP::Result result = NTP::query("127.0.0.1", server.port(), 2);
    EXPECT_EQ(result.stratum, 3);
}

TEST(NTPQuery, FailuresCarryTheirCodeAndText) {
    struct Case {
        const char* what;
        std::function<void(Answer&)> edit;
        NTP::Error::Code code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"stratum 0", [](Answer& a) { a[1] = 0; }, NTP::Error::stratumZero, "Server meldet „nicht synchron“ (Stratum 0)"},
        // The time stamps are judged before the stratum.
        {"transmit zero and stratum 0", [](Answer& a) { a[1] = 0; std::fill(a.begin() + 40, a.begin() + 44, 0); },
         NTP::Error::notSynchronized, "Server nicht synchronisiert"},
        {"receive zero", [](Answer& a) { std::fill(a.begin() + 32, a.begin() + 36, 0); }, NTP::Error::notSynchronized,
         "Server nicht synchronisiert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackTimeServer server(milliseconds(0), c.edit);
        std::string text;
        EXPECT_EQ(queryError(server.port(), "127.0.0.1", 2, &text), c.code);
        EXPECT_EQ(text, c.text);
    }
}

TEST(NTPQuery, AnswerOfUnknownVersionGivesStratumZeroWithoutError) {
    LoopbackTimeServer server(milliseconds(0), [](Answer& a) { a[0] = 0x04; });  // version 0
    const NTP::Result result = NTP::query("127.0.0.1", server.port(), 2);
    EXPECT_EQ(result.stratum, 0);
    EXPECT_EQ(result.referenceID, "");
}

TEST(NTPQuery, NoAnswerShortAnswerAndBadHost) {
    std::string text;
    UDPSocket silent(0, "still", "127.0.0.1");  // bound, never answers
    EXPECT_EQ(queryError(silent.port(), "127.0.0.1", 0.2, &text), NTP::Error::noAnswer);
    EXPECT_EQ(text, "keine Antwort");

    UDPSocket shortServer(0, "kurz", "127.0.0.1");
    shortServer.start([&](const UDPPacket& packet) {
        shortServer.sendFromBound(std::vector<std::uint8_t>(40, 0x24), packet.sourceIP, packet.sourcePort);
    });
    EXPECT_EQ(queryError(shortServer.port(), "127.0.0.1", 2), NTP::Error::noAnswer);

    LoopbackTimeServer server;
    EXPECT_EQ(queryError(server.port(), "localhost", 2, &text), NTP::Error::invalidAddress);
    EXPECT_EQ(text, "Ungültige IP-Adresse");
    EXPECT_EQ(queryError(server.port(), "127.0.0", 2), NTP::Error::invalidAddress);
    usleep(50000);
    EXPECT_EQ(server.requests(), 0);
}
