// Every packet our builders make, checked by an independent analyser: tshark must dissect it
// without a "Malformed" mark and show the fields we set.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/lighting/RDM.h"
#include "NetCore/protocols/WireText.h"
#include "netcore/artnet/TsharkPeer.h"
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

using artnettest::Bytes;
using artnettest::Datagram;

struct Expectation {
    int frame;
    std::string field;
    std::string value;
};

class TsharkDecode : public ::testing::Test {
protected:
    void SetUp() override {
        const auto path = artnettest::tsharkPath();
        if (!path) GTEST_SKIP() << "tshark ist nicht installiert (Paket tshark); Prüfung übersprungen";
        tshark_ = *path;
    }

    // Writes the datagrams to a pcap file and returns tshark's verbose dissection.
    std::string dissect(const std::vector<Datagram>& datagrams, const char* name) {
        const auto pcap = folder_ / name;
        artnettest::writePcap(pcap, datagrams);
        const auto r = artnettest::runTshark(tshark_, pcap, {"-V"});
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0);
        return r.output;
    }

    artnettest::FieldTable fields(const std::vector<Datagram>& datagrams, const std::vector<std::string>& names,
                                  const char* name) {
        const auto pcap = folder_ / name;
        artnettest::writePcap(pcap, datagrams);
        std::vector<std::string> args{"-T", "fields", "-E", "separator=|", "-E", "occurrence=f", "-e", "frame.number"};
        for (const auto& n : names) {
            args.push_back("-e");
            args.push_back(n);
        }
        const auto r = artnettest::runTshark(tshark_, pcap, args);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0);
        return artnettest::fieldTable(r.output, names);
    }

    std::string tshark_;
    test::TempFolder folder_;
};

const Bytes mac{0x00, 0x1A, 0x2B, 0x0A, 0x0B, 0xFF};
const std::vector<int> universes{4, 5, 6, 7};
const RDM::UID target(0x1234, 0x0056789A);

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// 70 bytes: 30 letters and 20 two-byte letters; 63 bytes hold the letters and 16 of the others.
const std::string sacnName = std::string(30, 'x') + repeat("ö", 20);
const std::string sacnNameSent = std::string(30, 'x') + repeat("ö", 16);

Bytes cid() {
    Bytes c(16);
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i);
    return c;
}

// The packets every sender of the program produces, with names that must be cut at a
// character boundary (nine two-byte letters do not fit 17 bytes; 70 of them do not fit 63).
std::vector<Datagram> builtPackets() {
    const Bytes start{0x00, 0x01};
    const std::string label = "Truss 3 links";
    const Bytes labelBytes(label.begin(), label.end());
    return {
        {ArtNet::pollPacket()},
        {ArtNet::pollReplyPacket("10.0.0.31", mac, "ÄÄÄÄÄÄÄÄÄ", "Luminex LumiNode 12 RM", 1, 2, universes, 2)},
        {ArtNet::todRequest(0x1234)},
        {ArtNet::rdmPacket(0x1234, *RDM::get(RDM::PID::deviceInfo, target, 7))},
        {ArtNet::rdmPacket(0x0001, *RDM::set(RDM::PID::startAddress, target, 8, start))},
        {ArtNet::rdmPacket(0x0001, *RDM::set(RDM::PID::deviceLabel, target, 9, labelBytes))},
        {DMXPackets::artDmx(0x8001, 200, Bytes(100, 0x80))},
        {DMXPackets::sacn(1, 42, Bytes(100, 0x80), cid(), sacnName, 100, true), 5568, true},
    };
}

TEST_F(TsharkDecode, BuiltPacketsAreNotMalformed) {
    const auto packets = builtPackets();
    const std::string out = dissect(packets, "built.pcap");
    EXPECT_EQ(out.find("Malformed"), std::string::npos) << out;
    EXPECT_EQ(out.find("Expert Info (Error"), std::string::npos) << out;
    // Every frame was recognised, not passed over as plain UDP data.
    std::size_t artnet = 0;
    for (std::size_t at = out.find("\nArt-Net, Opcode"); at != std::string::npos;
         at = out.find("\nArt-Net, Opcode", at + 1))
        ++artnet;
    EXPECT_EQ(artnet, packets.size() - 1) << out;
    EXPECT_NE(out.find("Streaming DMX"), std::string::npos) << out;
}

TEST_F(TsharkDecode, TruncatedPacketIsMarkedMalformed) {
    // Shows that the check above can fail: tshark marks a cut ArtPollReply.
    auto reply = ArtNet::pollReplyPacket("10.0.0.31", mac, "LX", "LX", 0, 0, universes, 1);
    reply.resize(100);
    const std::string out = dissect({{reply}}, "cut.pcap");
    EXPECT_NE(out.find("Malformed"), std::string::npos) << out;
}

TEST_F(TsharkDecode, FieldsMatchWhatWeSet) {
    const std::vector<Expectation> expected = {
        {1, "artnet.header.opcode", "0x2000"},
        {1, "artnet.header.protver", "14"},
        {1, "artnet.poll.talktome", "0x02"},
        {2, "artnet.header.opcode", "0x2100"},
        {2, "artnet.poll_reply.ip_address", "10.0.0.31"},
        {2, "artnet.poll_reply.port_nr", "6454"},
        {2, "artnet.poll_reply.netswitch", "0x01"},
        {2, "artnet.poll_reply.subswitch", "0x02"},
        {2, "artnet.poll_reply.oem", "0x00ff"},
        {2, "artnet.poll_reply.esta_man", "0x7ff0"},
        // tshark shows this field byte by byte as ASCII: the eight whole letters are 16 bytes, each
        // shown as U+FFFD; half a ninth letter would add a 17th.
        {2, "artnet.poll_reply.short_name", repeat("\uFFFD", 16)},
        {2, "artnet.poll_reply.long_name", "Luminex LumiNode 12 RM"},
        {2, "artnet.poll_reply.node_report", "#0001 [0000] Quorvantis ok"},
        {2, "artnet.poll_reply.num_ports", "4"},
        {2, "artnet.poll_reply.swout_1_universe", "292"},
        {2, "artnet.poll_reply.swout_4_universe", "295"},
        {2, "artnet.poll_reply.mac", "00:1a:2b:0a:0b:ff"},
        {2, "artnet.poll_reply.bind_ip_address", "10.0.0.31"},
        {2, "artnet.poll_reply.bind_index", "0x02"},
        {2, "artnet.poll_reply.status2", "0x08"},
        {3, "artnet.header.opcode", "0x8000"},
        {3, "artnet.tod_request.net", "0x12"},
        {3, "artnet.tod_request.command", "0x00"},
        {3, "artnet.tod_request.ad_count", "1"},
        {3, "artnet.tod_request.address", "34"},
        {4, "artnet.header.opcode", "0x8300"},
        {4, "artnet.rdm.net", "0x12"},
        {4, "artnet.rdm.address", "0x34"},
        {4, "rdm.len", "24"},
        {4, "rdm.dst", "12340056789a"},
        {4, "rdm.src", wiretext::hexBytes(RDM::controller().bytes(), "", false)},
        {4, "rdm.tn", "7"},
        {4, "rdm.cc", "0x20"},
        {4, "rdm.pid", "0x0060"},
        {4, "rdm.pdl", "0"},
        {4, "rdm.checksum.status", "1"},
        {5, "rdm.cc", "0x30"},
        {5, "rdm.pid", "0x00f0"},
        {5, "rdm.pd.dmx_start_address", "1"},
        {5, "rdm.checksum.status", "1"},
        {6, "rdm.pd.device_label", "Truss 3 links"},
        {6, "rdm.checksum.status", "1"},
        {7, "artnet.header.opcode", "0x5000"},
        {7, "artnet.output.sequence", "200"},
        {7, "artnet.output.universe", "1"},
        {7, "artnet.output.length", "512"},
        {8, "acn.cid", "00010203-0405-0607-0809-0a0b0c0d0e0f"},
        {8, "acn.dmx.source_name", sacnNameSent},
        {8, "acn.dmx.priority", "100"},
        {8, "acn.dmx.seq_number", "42"},
        {8, "acn.dmx.option_s", "1"},
        {8, "acn.dmx.universe", "1"},
        {8, "acn.dmx.count", "513"},
    };
    std::vector<std::string> names;
    for (const auto& e : expected)
        if (std::find(names.begin(), names.end(), e.field) == names.end()) names.push_back(e.field);
    const auto table = fields(builtPackets(), names, "fields.pcap");
    for (const auto& e : expected) {
        const auto frame = table.find(e.frame);
        ASSERT_NE(frame, table.end()) << "frame " << e.frame;
        EXPECT_EQ(frame->second.at(e.field), e.value) << "frame " << e.frame << ", " << e.field;
    }
}

}  // namespace
}  // namespace qv
