#include "LoopbackTcpServer.h"
#include "NetCore/net/TCPExchange.h"
#include "support/LoopbackServer.h"

#include <atomic>
#include <memory>
#include <gtest/gtest.h>
#include <optional>

using qv::TCPExchange;
using qv::test::LoopbackTcpServer;
using qv::test::sendAll;

namespace {

std::string failureText(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const TCPExchange::Failure& failure) {
        EXPECT_EQ(failure.text, failure.what());
        return failure.text;
    }
    return "(kein Fehler)";
}

// Waits until the peer has closed its end, at most a few seconds.
void awaitClose(int client) {
    char byte;
    pollfd entry{client, POLLIN, 0};
    while (::poll(&entry, 1, 5000) == 1 && ::recv(client, &byte, 1, 0) > 0) {}
}

}  // namespace

TEST(TCPExchange, AddressThatIsNotDottedFailsWithoutNetwork) {
    EXPECT_EQ(failureText([] { TCPExchange("10.0.0", 80, 1); }), "ungültige Adresse 10.0.0");
    EXPECT_EQ(failureText([] { TCPExchange("gerät.local", 80, 1); }), "ungültige Adresse gerät.local");
}

TEST(TCPExchange, ClosedPortIsRefusedWithItsText) {
    const int bound = qv::test::loopbackTcpSocket(false);  // holds the port, accepts nothing
    const std::uint16_t port = qv::test::boundPort(bound);
    const std::string text = failureText([&] { TCPExchange("127.0.0.1", port, 5); });
    const std::string p = std::to_string(port);
    EXPECT_TRUE(text == "TCP " + p + " nicht offen (Steuerung am Gerät aus?)" ||
                text == "Verbindung abgelehnt (TCP " + p + ")")
        << text;
    ::close(bound);
}

TEST(TCPExchange, SilentPeerTimesOutWithItsText) {
    // A listener whose accept queue is full drops further connection attempts unanswered.
    const qvtest::StalledListener listener;
    if (!listener.stalled()) GTEST_SKIP() << "der Kernel nimmt trotz voller Warteschlange Verbindungen an";
    const std::uint16_t port = listener.port();
    EXPECT_EQ(failureText([&] { TCPExchange("127.0.0.1", port, 0.3); }), "keine Antwort auf TCP " + std::to_string(port));
}

TEST(TCPExchange, ReadCollectsUntilThePredicateAccepts) {
    LoopbackTcpServer server([](int client) {
        char request[16] = {};
        ::recv(client, request, sizeof request, 0);
        if (std::string(request) != "STATUS?\r\n") return;
        sendAll(client, "OK ");
        usleep(20000);
        sendAll(client, "42\r\nREST");
        awaitClose(client);
    });
    TCPExchange exchange("127.0.0.1", server.port(), 5);
    exchange.send(std::string_view("STATUS?\r\n"));
    const auto answer = exchange.read(5, [](const TCPExchange::Bytes& bytes) {
        return std::string(bytes.begin(), bytes.end()).find("\r\n") != std::string::npos;
    });
    const std::string text(answer.begin(), answer.end());
    EXPECT_EQ(text.substr(0, 7), "OK 42\r\n");
}

TEST(TCPExchange, ReadWithPredicateTrueForNothingReturnsAtOnceEmpty) {
    LoopbackTcpServer server([](int client) { awaitClose(client); });
    TCPExchange exchange("127.0.0.1", server.port(), 5);
    EXPECT_TRUE(exchange.read(10, [](const TCPExchange::Bytes&) { return true; }).empty());
}

TEST(TCPExchange, ReadReturnsShortAnswerWhenPeerCloses) {
    LoopbackTcpServer server([](int client) { sendAll(client, "kurz"); });
    TCPExchange exchange("127.0.0.1", server.port(), 5);
    const auto answer = exchange.read(10, [](const TCPExchange::Bytes&) { return false; });
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "kurz");
}

TEST(TCPExchange, ReadStopsJustAboveOneMebibyte) {
    std::atomic<bool> stop{false};
    LoopbackTcpServer server([&](int client) {
        const std::string block(65536, 'x');
        for (int i = 0; i < 64 && !stop; ++i) {  // at most 4 MiB
            pollfd entry{client, POLLOUT, 0};
            if (::poll(&entry, 1, 2000) != 1) return;
            if (::send(client, block.data(), block.size(), MSG_NOSIGNAL) <= 0) return;
        }
    });
    {
        TCPExchange exchange("127.0.0.1", server.port(), 5);
        const auto answer = exchange.read(10, [](const TCPExchange::Bytes&) { return false; });
        EXPECT_GT(answer.size(), 1048576u);
        EXPECT_LE(answer.size(), 1048576u + 4096u);
        stop = true;
    }
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::uint8_t terminator;
    std::optional<std::string> first;
    std::optional<std::string> second;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, ReadsOneLinePerCall) {
    const LineCase& c = GetParam();
    LoopbackTcpServer server([&](int client) {
        sendAll(client, c.bytes);
        awaitClose(client);
    });
    TCPExchange exchange("127.0.0.1", server.port(), 5);
    EXPECT_EQ(exchange.readLine(c.terminator, 0.3), c.first);
    EXPECT_EQ(exchange.readLine(c.terminator, 0.3), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    TCPExchange, ReadLine,
    ::testing::Values(
        LineCase{"LineFeedDroppedBeforeCarriageReturn", std::string("A\n\r", 3), 13, "A", std::nullopt},
        LineCase{"TwoLinesArrivingTogether", "erste\nzweite\nrest", 10, "erste", "zweite"},
        LineCase{"CarriageReturnLines", "eins\r\nzwei\r\n", 13, "eins", "zwei"},
        LineCase{"EmptyLine", "\nx\n", 10, "", "x"},
        LineCase{"InvalidUTF8IsReplaced", "a\xFF" "b\xC3\xA4\xE2\x82\n", 10, "a\xEF\xBF\xBD" "b\xC3\xA4\xEF\xBF\xBD",
                 std::nullopt},
        LineCase{"NoTerminatorBeforeTimeout", "ohne Ende", 10, std::nullopt, std::nullopt},
        // The first call gives up after 4097 bytes; the rest of the line stays for the next call.
        LineCase{"LineOver4096Bytes", std::string(5000, 'y') + "\n", 10, std::nullopt, std::string(903, 'y')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TCPExchange, ReadLineReturnsNothingWhenPeerCloses) {
    LoopbackTcpServer server([](int client) { sendAll(client, "halb"); });
    TCPExchange exchange("127.0.0.1", server.port(), 5);
    EXPECT_EQ(exchange.readLine(10, 5), std::nullopt);
}

TEST(TCPExchange, SendDeliversAllBytesAndFailsOnceThePeerIsGone) {
    std::string received;
    auto server = std::make_unique<LoopbackTcpServer>([&](int client) {
        char buffer[4096];
        pollfd entry{client, POLLIN, 0};
        while (received.size() < 300000 && ::poll(&entry, 1, 5000) == 1) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        // Closing with unread data resets the connection.
    });
    {
        TCPExchange exchange("127.0.0.1", server->port(), 5);
        std::vector<std::uint8_t> payload(300000);
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i % 251);
        exchange.send(payload);
        exchange.send(std::span<const std::uint8_t>());  // nothing to send succeeds
        // Keep sending until the reset arrives; never SIGPIPE.
        std::string failure;
        for (int i = 0; i < 200 && failure.empty(); ++i) {
            try {
                exchange.send(std::string_view("noch mehr\n"));
                usleep(10000);
            } catch (const TCPExchange::Failure& error) {
                failure = error.text;
            }
        }
        EXPECT_EQ(failure, "Senden fehlgeschlagen");
    }
    server.reset();  // the server thread is done with `received`
    ASSERT_GE(received.size(), 300000u);
    for (std::size_t i = 0; i < 300000; i += 997)
        ASSERT_EQ(static_cast<std::uint8_t>(received[i]), static_cast<std::uint8_t>(i % 251));
}
