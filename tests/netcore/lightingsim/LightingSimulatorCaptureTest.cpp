// A capture of the running lighting simulator, dissected by tshark: the announced node, the
// ArtDmx, sACN and timecode streams and their rates, and the farewell packets of stop().
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/SACN.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "netcore/artnet/TsharkPeer.h"
#include "netcore/lightingsim/SimulatorPeer.h"
#include "netcore/net/PrivateNetwork.h"
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qv {
namespace {

using Sim = LightingSimulator;
using namespace std::chrono_literals;

int countTimecodes(const std::vector<UDPPacket>& packets) {
    int n = 0;
    for (const auto& p : packets) {
        const auto parsed = ArtNet::parse(p.data);
        if (parsed && std::holds_alternative<ArtNet::TimeCode>(*parsed)) ++n;
    }
    return n;
}

int countTerminated(const std::vector<UDPPacket>& packets) {
    int n = 0;
    for (const auto& p : packets) {
        const auto parsed = SACN::parse(p.data);
        if (auto* d = parsed ? std::get_if<SACN::DataPacket>(&*parsed) : nullptr; d && d->terminated) ++n;
    }
    return n;
}

TEST(LightingSimulatorCapture, TsharkSeesNodeStreamsRatesAndFarewell) {
    const auto tshark = artnettest::tsharkPath();
    if (!tshark) GTEST_SKIP() << "tshark ist nicht installiert (Paket tshark); Prüfung übersprungen";

    std::vector<simtest::Received> captured;
    const auto reason = test::inPrivateNetwork([&] {
        simtest::LoopbackListener listen({Sim::artnetPort, Sim::sacnPort});
        Sim sim;
        sim.run();
        // About 1.2 s of traffic; bounded however slow the machine is.
        listen.waitUntil([&] { return countTimecodes(listen.all(Sim::artnetPort)) >= 30; }, 8s);
        sim.stop();
        listen.waitUntil([&] { return countTerminated(listen.all(Sim::sacnPort)) >= 4; }, 2s);
        captured = listen.everything();
    });
    if (reason) GTEST_SKIP() << *reason;
    ASSERT_FALSE(captured.empty());

    test::TempFolder folder;
    const auto pcap = folder / "lighting-sim.pcap";
    simtest::writePcap(pcap, captured);

    const std::vector<std::string> fields{
        "frame.time_epoch",         "udp.dstport",          "artnet.header.opcode",      "artnet.poll_reply.short_name",
        "artnet.poll_reply.long_name", "artnet.poll_reply.ip_address", "artnet.poll_reply.bind_index",
        "artnet.poll_reply.swout_1", "artnet.poll_reply.swout_4", "artnet.poll_reply.netswitch",
        "artnet.output.universe",   "artnet.output.sequence", "acn.dmx.universe",         "acn.dmx.source_name",
        "acn.dmx.priority",         "acn.dmx.option_s",     "acn.dmx.seq_number",        "_ws.malformed"};
    std::vector<std::string> args{"-T", "fields", "-E", "separator=|", "-E", "occurrence=f", "-e", "frame.number"};
    for (const auto& f : fields) {
        args.push_back("-e");
        args.push_back(f);
    }
    const auto r = artnettest::runTshark(*tshark, pcap, args);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto table = artnettest::fieldTable(r.output, fields);
    ASSERT_EQ(table.size(), captured.size()) << r.output;

    int dmx = 0, timecodes = 0, replies = 0, sacn = 0, terminated = 0;
    double firstTimecode = 0, lastTimecode = 0;
    bool terminatedBeforeEnd = false;
    std::set<std::string> dmxUniverses, sacnUniverses;
    for (const auto& [frame, row] : table) {
        EXPECT_TRUE(row.at("_ws.malformed").empty()) << "Rahmen " << frame;
        const std::string& opcode = row.at("artnet.header.opcode");
        if (row.at("udp.dstport") == "6454") {
            if (opcode == "0x5000") {
                ++dmx;
                dmxUniverses.insert(row.at("artnet.output.universe"));
            } else if (opcode == "0x9700") {
                const double t = std::stod(row.at("frame.time_epoch"));
                if (timecodes++ == 0) firstTimecode = t;
                lastTimecode = t;
            } else if (opcode == "0x2100") {
                ++replies;
                EXPECT_EQ(row.at("artnet.poll_reply.short_name"), "SIM Node");
                // tshark reads the name as ASCII: each byte of the UTF-8 dash becomes a U+FFFD.
                EXPECT_EQ(row.at("artnet.poll_reply.long_name"),
                          "Quorvantis Simulator \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD Art-Net-Node");
                EXPECT_EQ(row.at("artnet.poll_reply.ip_address"), "127.0.0.50");
                EXPECT_EQ(row.at("artnet.poll_reply.bind_index"), "0x01");
                EXPECT_EQ(row.at("artnet.poll_reply.netswitch"), "0x07");
                EXPECT_EQ(row.at("artnet.poll_reply.swout_1"), "0x00");
                EXPECT_EQ(row.at("artnet.poll_reply.swout_4"), "0x03");
            } else {
                ADD_FAILURE() << "unerwarteter OpCode " << opcode << " in Rahmen " << frame;
            }
        } else {
            ASSERT_EQ(row.at("udp.dstport"), "5568");
            EXPECT_EQ(row.at("acn.dmx.priority"), "100");
            if (row.at("acn.dmx.option_s") == "1") {
                ++terminated;
                EXPECT_EQ(row.at("acn.dmx.source_name"), "SIM Pult sACN");
            } else {
                if (terminated > 0) terminatedBeforeEnd = true;
                ++sacn;
                sacnUniverses.insert(row.at("acn.dmx.universe"));
            }
        }
    }

    // Every tick is whole: four ArtDmx, four sACN and one timecode; a poll reply on ticks 1, 51, ...
    ASSERT_GE(timecodes, 30);
    EXPECT_EQ(dmx, 4 * timecodes);
    EXPECT_EQ(sacn, 4 * timecodes);
    EXPECT_EQ(replies, (timecodes + 49) / 50);
    EXPECT_EQ(dmxUniverses, (std::set<std::string>{"1792", "1793", "1794", "1795"}));  // 0x0700-0x0703
    EXPECT_EQ(sacnUniverses, (std::set<std::string>{"60001", "60002", "60003", "60004"}));
    EXPECT_EQ(terminated, 4);
    EXPECT_FALSE(terminatedBeforeEnd);

    // 25 ticks per second, so 100 ArtDmx, 100 sACN and 25 timecodes per second. The bound is
    // wide on purpose: a loaded machine delays ticks, and late ticks are not made up.
    const double rate = (timecodes - 1) / (lastTimecode - firstTimecode);
    EXPECT_GT(rate, 5.0);
    EXPECT_LT(rate, 40.0);
}

}  // namespace
}  // namespace qv
