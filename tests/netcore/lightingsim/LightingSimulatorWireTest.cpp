// The lighting simulator on the wire: received on 127.0.0.1 in a private network namespace (the
// ports are the program's own, so the machine's network stays out of it), ticked by hand with a
// fake clock where counts must be exact.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/SACN.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "netcore/lightingsim/SimulatorPeer.h"
#include "netcore/net/PrivateNetwork.h"
#include "platform/Clock.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <map>
#include <memory>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {
namespace {

using Sim = LightingSimulator;
using namespace std::chrono_literals;

int countReplies(const std::vector<UDPPacket>& packets) {
    int n = 0;
    for (const auto& p : packets) {
        const auto parsed = ArtNet::parse(p.data);
        if (parsed && std::holds_alternative<ArtNet::PollReply>(*parsed)) ++n;
    }
    return n;
}

std::vector<int> sequences(const std::vector<UDPPacket>& packets) {
    std::vector<int> out;
    for (const auto& p : packets) {
        const auto parsed = ArtNet::parse(p.data);
        if (auto* dmx = parsed ? std::get_if<ArtNet::DmxInfo>(&*parsed) : nullptr) out.push_back(dmx->sequence);
    }
    return out;
}

// The sACN data packets of one universe, in arrival order.
std::vector<SACN::DataPacket> sacnStream(const std::vector<UDPPacket>& packets, int universe) {
    std::vector<SACN::DataPacket> out;
    for (const auto& p : packets) {
        const auto parsed = SACN::parse(p.data);
        auto* data = parsed ? std::get_if<SACN::DataPacket>(&*parsed) : nullptr;
        if (data != nullptr && data->universe == universe) out.push_back(*data);
    }
    return out;
}

// A receiver's sequence rule: a packet whose number is the same as the last one's or up to 19
// behind it is a late or repeated one and is dropped.
bool receiverTakes(int last, int next) {
    const auto diff = static_cast<std::int8_t>(static_cast<std::uint8_t>(next - last));
    return diff > 0 || diff <= -20;
}

void runPrivately(const std::function<void()>& body) {
    if (const auto reason = test::inPrivateNetwork(body)) GTEST_SKIP() << *reason;
}

TEST(LightingSimulatorWire, TicksByTheClockAndEndsItsStreamsOnStop) {
    FakeClock fake;
    ScopedClock useFake(fake);
    runPrivately([&] {
        simtest::LoopbackListener listen({Sim::artnetPort, Sim::sacnPort});
        Sim sim;
        EXPECT_FALSE(sim.isRunning());
        sim.run();
        sim.run();  // a second run changes nothing: one socket, one timer
        EXPECT_TRUE(sim.isRunning());

        // The first tick comes at once: four ArtDmx, a timecode and the poll reply; four sACN.
        auto artnet = listen.waitFor(Sim::artnetPort, 6);
        auto sacn = listen.waitFor(Sim::sacnPort, 4);
        ASSERT_EQ(artnet.size(), 6u);
        ASSERT_EQ(sacn.size(), 4u);
        EXPECT_EQ(countReplies(artnet), 1);

        // The clock stands still, so nothing more comes until it moves by one interval.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(listen.all(Sim::artnetPort).size(), 6u);
        fake.advance(Sim::interval);
        artnet = listen.waitFor(Sim::artnetPort, 11);
        ASSERT_EQ(artnet.size(), 11u);
        EXPECT_EQ(countReplies(artnet), 1);  // none on the second tick
        EXPECT_EQ(sequences(artnet), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));

        // A new configuration applies from the next tick on, without a restart.
        auto c = sim.config();
        c.artnetUniverses = 1;
        c.sacnUniverses = 2;
        c.faults.timecodeStopped = true;
        sim.setConfig(c);
        fake.advance(Sim::interval);
        artnet = listen.waitFor(Sim::artnetPort, 12);
        sacn = listen.waitFor(Sim::sacnPort, 10);
        ASSERT_EQ(artnet.size(), 12u);
        ASSERT_EQ(sacn.size(), 10u);

        // All of it from one socket.
        std::set<std::uint16_t> sources;
        for (const auto& p : listen.everything()) sources.insert(p.packet.sourcePort);
        EXPECT_EQ(sources.size(), 1u);

        // stop: one stream-terminated packet per universe of the first source, then silence.
        sim.stop();
        EXPECT_FALSE(sim.isRunning());
        sacn = listen.waitFor(Sim::sacnPort, 12);
        ASSERT_EQ(sacn.size(), 12u);
        for (std::size_t i = 10; i < 12; ++i) {
            const auto parsed = SACN::parse(sacn[i].data);
            auto* data = parsed ? std::get_if<SACN::DataPacket>(&*parsed) : nullptr;
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(data->terminated);
            EXPECT_EQ(data->universe, static_cast<int>(60001 + i - 10));
            EXPECT_EQ(data->sequence, 4);  // the one after the last tick's
            EXPECT_EQ(data->values, std::vector<std::uint8_t>(512, 0));
        }
        sim.stop();  // harmless, sends nothing
        fake.advance(Sim::interval);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(listen.all(Sim::sacnPort).size(), 12u);
        EXPECT_EQ(listen.all(Sim::artnetPort).size(), 12u);

        // After a restart the sequence numbers go on after the farewell's.
        sim.run();
        artnet = listen.waitFor(Sim::artnetPort, 13);
        ASSERT_EQ(artnet.size(), 13u);
        EXPECT_EQ(sequences({artnet.back()}), std::vector<int>{5});
        sacn = listen.waitFor(Sim::sacnPort, 14);
        ASSERT_EQ(sacn.size(), 14u);

        // A receiver that follows the sequence rule takes every packet of the stream, the
        // farewell included.
        const auto stream = sacnStream(sacn, 60001);
        ASSERT_EQ(stream.size(), 5u);
        const std::vector<std::pair<int, bool>> expected{{1, false}, {2, false}, {3, false}, {4, true}, {5, false}};
        for (std::size_t i = 0; i < stream.size(); ++i) {
            EXPECT_EQ(std::make_pair(stream[i].sequence, stream[i].terminated), expected[i]) << i;
            if (i > 0) {
                EXPECT_TRUE(receiverTakes(stream[i - 1].sequence, stream[i].sequence)) << i;
            }
        }
    });
}

// Each stop is followed at once by a new socket, which the system tends to give the number the
// simulator's socket just had. A tick that slipped past the stop would send through that socket,
// and its datagram would arrive with that socket's port as the source, after the socket was made.
// (The new socket may even get the port the simulator's socket had: datagrams from before the
// stop then carry it too, but arrived earlier.)
TEST(LightingSimulatorWire, NoTickSendsAfterStop) {
    runPrivately([&] {
        simtest::LoopbackListener listen({Sim::artnetPort, Sim::sacnPort});
        Sim sim;
        std::map<std::uint16_t, std::chrono::system_clock::time_point> strangers;
        std::vector<std::unique_ptr<qvtest::LoopbackSocket>> held;
        for (int round = 0; round < 30; ++round) {
            const std::size_t before = listen.all(Sim::artnetPort).size();
            sim.run();
            listen.waitFor(Sim::artnetPort, before + 1, 2s);
            sim.stop();
            auto stranger = std::make_unique<qvtest::LoopbackSocket>(SOCK_DGRAM);
            ASSERT_TRUE(stranger->bound());
            strangers[stranger->port()] = std::chrono::system_clock::now();
            held.push_back(std::move(stranger));
        }
        std::this_thread::sleep_for(100ms);
        for (const auto& r : listen.everything()) {
            const auto stranger = strangers.find(r.packet.sourcePort);
            EXPECT_TRUE(stranger == strangers.end() || r.packet.time < stranger->second)
                << "nach stop gesendet, Port " << r.packet.sourcePort;
        }
        held.clear();
    });
}

TEST(LightingSimulatorWire, ReleasingARunningSimulatorStopsIt) {
    runPrivately([&] {
        simtest::LoopbackListener listen({Sim::artnetPort, Sim::sacnPort});
        {
            Sim sim;
            sim.run();
            listen.waitFor(Sim::sacnPort, 4);
        }
        // The four terminations came with the release; nothing after them.
        const auto sacn = listen.waitFor(Sim::sacnPort, 1000, 300ms);
        ASSERT_GE(sacn.size(), 8u);
        int terminated = 0;
        for (std::size_t i = sacn.size() - 4; i < sacn.size(); ++i) {
            const auto parsed = SACN::parse(sacn[i].data);
            if (auto* d = parsed ? std::get_if<SACN::DataPacket>(&*parsed) : nullptr; d && d->terminated) ++terminated;
        }
        EXPECT_EQ(terminated, 4);
    });
}

}  // namespace
}  // namespace qv
