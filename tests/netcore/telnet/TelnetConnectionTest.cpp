// The telnet reader on a real loopback connection, with the reconnect pauses run in virtual time.
#include "FakeConsole.h"
#include "ReaderRecorder.h"
#include "NetCore/telnet/TelnetReader.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using qv::TelnetReader;
using qv::test::FakeConsole;
using qv::test::ReaderRecorder;
using qv::test::Signal;
using State = TelnetReader::State;

namespace {

const std::string refusedText = "Netzwerkfehler: Verbindung abgelehnt";

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

class TelnetConnection : public testing::Test {
protected:
    qv::FakeClock fake;
    qv::ScopedClock useFake{fake};
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    ReaderRecorder recorder;

    std::unique_ptr<TelnetReader> makeReader(std::uint16_t port, const std::string& host = "127.0.0.1") {
        return std::make_unique<TelnetReader>(host, port, recorder.lineHandler(), recorder.stateHandler());
    }

    // Runs the pending reconnect: not a millisecond early, then at its time. Returns false when the
    // timer was not there or fired early.
    ::testing::AssertionResult reconnectsAfter(std::chrono::milliseconds delay) {
        if (loop.pendingCount() != 1) return ::testing::AssertionFailure() << "kein Wiederverbindungs-Timer";
        const std::size_t before = recorder.states().size();
        loop.advance(delay - 1ms);
        if (loop.pendingCount() != 1) return ::testing::AssertionFailure() << "zu früh nach " << (delay - 1ms).count() << " ms";
        loop.advance(1ms);
        if (!recorder.waitForStates(before + 1)) return ::testing::AssertionFailure() << "kein neuer Versuch";
        if (recorder.states()[before] != State::connecting()) return ::testing::AssertionFailure() << "kein connecting";
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(TelnetConnection, CreatingDoesNotConnect) {
    auto reader = makeReader(30001, "10.1.2.3");
    EXPECT_EQ(reader->queueLabel(), "telnet.10.1.2.3");
    EXPECT_EQ(reader->host(), "10.1.2.3");
    EXPECT_EQ(reader->port(), 30001);
    reader.reset();
    EXPECT_TRUE(recorder.states().empty());
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TelnetConnection, ReadsCleanLinesSendsNothingAndReconnectsAfterClose) {
    Signal firstLinesSeen, secondLinesSeen;
    FakeConsole console([&](int client, int number) {
        if (number == 0) {
            FakeConsole::send(client, bytes({255, 253, 24, 255, 251, 1}) + "grandMA2 System Monitor\r\n" +
                                          "\x1b[32mSaveShow \"Ab1c2\" done\x1b[0m\r\n" + bytes({255, 250, 24, 1, 255, 240}) +
                                          "Rest ohne Zeilenende");
            firstLinesSeen.wait(10s);
            console.listenToClient(client, 200);  // an answer to the negotiation would be here by now
        } else {
            FakeConsole::send(client, "zweite Verbindung\n");
            secondLinesSeen.wait(10s);
            console.listenToClient(client, 5000);  // until the reader hangs up
        }
    });
    auto reader = makeReader(console.port());
    reader->start();

    ASSERT_TRUE(recorder.waitForLines(2));
    EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"grandMA2 System Monitor", "SaveShow \"Ab1c2\" done"}));
    EXPECT_EQ(recorder.times()[0], fake.now());  // stamped by the program's clock
    firstLinesSeen.raise();

    // The console hangs up: the unfinished rest comes as a line, then the reader waits 5 s.
    ASSERT_TRUE(recorder.waitForStates(3));
    EXPECT_EQ(recorder.states(),
              (std::vector<State>{State::connecting(), State::connected(), State::waiting("Verbindung beendet")}));
    ASSERT_TRUE(recorder.waitForLines(3));
    EXPECT_EQ(recorder.lines()[2], "Rest ohne Zeilenende");

    ASSERT_TRUE(reconnectsAfter(5s));
    ASSERT_TRUE(recorder.waitForLines(4));
    EXPECT_EQ(recorder.lines()[3], "zweite Verbindung");
    secondLinesSeen.raise();

    reader->stop();
    ASSERT_TRUE(recorder.waitForStates(6));
    EXPECT_EQ(recorder.states()[4], State::connected());
    EXPECT_EQ(recorder.states()[5], State::idle());
    EXPECT_EQ(loop.pendingCount(), 0u);
    reader.reset();
    console.shutDown();  // the second session ends when it sees the reader hang up
    EXPECT_EQ(console.connections(), 2);
    EXPECT_EQ(console.bytesReceived(), 0);
}

TEST_F(TelnetConnection, PauseDoublesUpTo300SecondsWhileRefused) {
    FakeConsole console([](int, int) {}, /*listening=*/false);
    auto reader = makeReader(console.port());
    reader->start();
    ASSERT_TRUE(recorder.waitForStates(2));
    EXPECT_EQ(recorder.states(), (std::vector<State>{State::connecting(), State::waiting(refusedText)}));

    const std::chrono::seconds pauses[] = {5s, 10s, 20s, 40s, 80s, 160s, 300s, 300s};
    for (const auto pause : pauses) {
        const std::size_t before = recorder.states().size();
        ASSERT_TRUE(reconnectsAfter(pause)) << pause.count() << " s";
        ASSERT_TRUE(recorder.waitForStates(before + 2));
        EXPECT_EQ(recorder.states()[before + 1], State::waiting(refusedText));
    }
}

TEST_F(TelnetConnection, AReadyConnectionStartsThePauseAgainAt5Seconds) {
    FakeConsole console([](int client, int) { FakeConsole::send(client, "hallo\n"); }, /*listening=*/false);
    auto reader = makeReader(console.port());
    reader->start();
    ASSERT_TRUE(recorder.waitForStates(2));
    ASSERT_TRUE(reconnectsAfter(5s));
    ASSERT_TRUE(recorder.waitForStates(4));
    console.listen();
    ASSERT_TRUE(reconnectsAfter(10s));
    ASSERT_TRUE(recorder.waitForStates(7));  // connecting, connected, waiting (closed)
    EXPECT_EQ(recorder.states()[5], State::connected());
    EXPECT_EQ(recorder.states()[6], State::waiting("Verbindung beendet"));
    EXPECT_TRUE(reconnectsAfter(5s));
}

TEST_F(TelnetConnection, StopReportsIdleAndCancelsTheReconnect) {
    FakeConsole console([](int, int) {}, /*listening=*/false);
    auto reader = makeReader(console.port());
    reader->start();
    ASSERT_TRUE(recorder.waitForStates(2));
    reader->stop();
    ASSERT_TRUE(recorder.waitForStates(3));
    EXPECT_EQ(recorder.states()[2], State::idle());
    EXPECT_EQ(loop.pendingCount(), 0u);
    loop.advance(600s);
    reader.reset();
    EXPECT_EQ(recorder.states().size(), 3u);
}

TEST_F(TelnetConnection, HostThatIsNoAddressWaitsWithItsText) {
    auto reader = makeReader(30001, "konsole.local");
    reader->start();
    ASSERT_TRUE(recorder.waitForStates(2));
    EXPECT_EQ(recorder.states()[1], State::waiting("ungültige Adresse konsole.local"));
}

TEST_F(TelnetConnection, StopDuringASilentConnectAbandonsIt) {
    // A listener whose accept queue is full leaves further connection attempts unanswered.
    FakeConsole console([](int, int) {}, /*listening=*/false);
    const qvtest::StalledListener listener;
    if (!listener.stalled()) GTEST_SKIP() << "der Kernel nimmt trotz voller Warteschlange Verbindungen an";
    auto reader = makeReader(listener.port());
    reader->start();
    ASSERT_TRUE(recorder.waitForStates(1));
    reader->stop();
    ASSERT_TRUE(recorder.waitForStates(2));
    reader.reset();
    EXPECT_EQ(recorder.states(), (std::vector<State>{State::connecting(), State::idle()}));
    EXPECT_EQ(loop.pendingCount(), 0u);
}
