// The frame decoder and the UDP header probe on hand-built frames: what each kind of frame becomes,
// and that frames cut anywhere give nothing instead of reading past their end.
#include "netcore/capture/CaptureFrames.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using namespace capturetest;

std::optional<Event> decode(const Bytes& frame, std::int32_t linkType) {
    // An exactly sized heap copy, so that a read past the end is caught by the address sanitizer.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[frame.size() + (frame.empty() ? 1 : 0)]);
    std::copy(frame.begin(), frame.end(), copy.get());
    auto event = PacketCapture::parse(std::span<const std::uint8_t>(copy.get(), frame.size()), linkType);
    if (event) return withoutTime(*event);
    return std::nullopt;
}

std::string describe(const std::optional<Event>& e) {
    if (!e) return "nothing";
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, PacketCapture::Arp>) {
                return "arp " + v.ip + " " + v.mac + (v.isRequest ? " request" : " reply") +
                       (v.vlan ? " vlan " + std::to_string(*v.vlan) : "");
            } else if constexpr (std::is_same_v<T, PacketCapture::IgmpQuery>) {
                return "query " + v.querier + " " + v.group + " v" + std::to_string(v.version);
            } else if constexpr (std::is_same_v<T, PacketCapture::IgmpReport>) {
                std::string s = "report " + v.host + (v.leave ? " leave" : " join");
                for (const auto& g : v.groups) s += " " + g;
                return s;
            } else {
                return "udp " + v.src + ":" + std::to_string(v.srcPort) + " > " + v.dst + ":" +
                       std::to_string(v.dstPort) + " " + std::to_string(v.payload.size()) + " bytes";
            }
        },
        *e);
}

TEST(PacketCaptureParse, DecodesTheShowNetworkFrames) {
    for (const auto& s : showNetworkSamples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(describe(decode(s.frame, linkEthernet)), describe(s.event));
        EXPECT_EQ(decode(s.frame, linkEthernet), s.event);
    }
}

TEST(PacketCaptureParse, DecodesLoopbackLinksOfBothFamilyHeaderOrders) {
    for (const auto& s : loopbackSamples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(decode(s.frame, linkNull), s.event);
        // Link type 108 carries the family in network order; the decoder skips it either way.
        Bytes loop = s.frame;
        std::copy_n(loopbackHeader(true).begin(), 4, loop.begin());
        EXPECT_EQ(decode(loop, linkLoop), s.event);
    }
}

TEST(PacketCaptureParse, RecordsTheMomentOfDecoding) {
    const auto sample = showNetworkSamples().front();
    const auto before = PacketCapture::Clock::now();
    const auto event = PacketCapture::parse(sample.frame, linkEthernet);
    const auto after = PacketCapture::Clock::now();
    ASSERT_TRUE(event);
    const auto time = std::get<PacketCapture::Arp>(*event).time;
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
}

struct Case {
    std::string name;
    Bytes frame;
    std::int32_t linkType;
    std::optional<Event> expected;
};

Bytes ethIPv4(std::uint8_t protocol, const Bytes& payload, const IPv4Options& opt = {}) {
    return ethernet(broadcastMac, nodeMac, 0x0800, ipv4(protocol, ip(10, 0, 0, 47), ip(239, 1, 2, 3), payload, opt));
}

std::vector<Case> edgeCases() {
    const Bytes artNet = artNetPoll();
    const Bytes arpFrame = ethernet(broadcastMac, consoleMac, 0x0806, arp(1, consoleMac, ip(10, 0, 0, 5), Mac{}, 0));
    const Bytes udpFrame = ethIPv4(17, udp(6454, 6454, artNet));
    Bytes badVersion = udpFrame;
    badVersion[14] = 0x65;
    Bytes shortHeaderLength = udpFrame;
    shortHeaderLength[14] = 0x44;  // 16 bytes: shorter than any IPv4 header
    Bytes padded = ethIPv4(17, udp(123, 40000, Bytes{1, 2, 3}));
    padded.resize(60, 0);          // Ethernet minimum frame: the padding is not payload

    const auto g1 = ip(239, 255, 0, 1);
    const auto g2 = ip(239, 255, 0, 2);
    const auto g3 = ip(239, 255, 0, 3);
    const auto src = ip(10, 0, 0, 9);

    return {
        {"unknown link type", udpFrame, 113, std::nullopt},
        {"raw ip link type", ipv4(17, 1, 2, udp(6454, 6454, artNet)), 12, std::nullopt},
        {"loopback shorter than family header", Bytes{2, 0, 0}, linkNull, std::nullopt},
        {"arp behind a loopback header", loopbackHeader(false) + arp(1, consoleMac, 1, Mac{}, 2), linkNull, std::nullopt},
        {"ethernet header cut", Bytes(udpFrame.begin(), udpFrame.begin() + 13), linkEthernet, std::nullopt},
        {"vlan tag cut", Bytes(arpFrame.begin(), arpFrame.begin() + 12) + Bytes{0x81, 0x00, 0x00},
         linkEthernet, std::nullopt},
        {"ip version 6 behind ethertype ipv4", badVersion, linkEthernet, std::nullopt},
        {"ip header length below 20 bytes", shortHeaderLength, linkEthernet, std::nullopt},
        {"ip options before udp",
         ethIPv4(17, udp(5568, 5568, Bytes{9, 8, 7}), IPv4Options{0, 64, Bytes{0x94, 0x04, 0, 0}}), linkEthernet,
         udpEvent("10.0.0.47", "239.1.2.3", 5568, 5568, Bytes{9, 8, 7})},
        {"ethernet padding is not payload", padded, linkEthernet,
         udpEvent("10.0.0.47", "239.1.2.3", 123, 40000, Bytes{1, 2, 3})},
        {"udp length beyond captured bytes", ethIPv4(17, udp(67, 68, Bytes{1, 2, 3, 4}, 300)), linkEthernet,
         udpEvent("10.0.0.47", "239.1.2.3", 67, 68, Bytes{1, 2, 3, 4})},
        {"udp length shorter than the data", ethIPv4(17, udp(67, 68, Bytes{1, 2, 3, 4}, 10)), linkEthernet,
         udpEvent("10.0.0.47", "239.1.2.3", 67, 68, Bytes{1, 2})},
        {"udp length below the header", ethIPv4(17, udp(67, 68, Bytes{1, 2, 3, 4}, 4)), linkEthernet, std::nullopt},
        {"tcp", ethIPv4(6, tcp(6454, 6454)), linkEthernet, std::nullopt},
        {"igmp v1 query", ethIPv4(2, igmp(0x11, 0, 0)), linkEthernet, queryEvent("10.0.0.47", "0.0.0.0", 1)},
        {"igmp v3 group query", ethIPv4(2, igmp(0x11, 100, g1, true)), linkEthernet,
         queryEvent("10.0.0.47", "239.255.0.1", 3)},
        {"igmp v1 report", ethIPv4(2, igmp(0x12, 0, g2)), linkEthernet, reportEvent("10.0.0.47", {"239.255.0.2"}, false)},
        {"igmp unknown type", ethIPv4(2, igmp(0x13, 0, g2)), linkEthernet, std::nullopt},
        {"igmp message cut", ethIPv4(2, Bytes{0x16, 0, 0, 0, 239, 255, 0}), linkEthernet, std::nullopt},
        {"igmp v3 joins", ethIPv4(2, igmpV3Report({{2, g1, {}}, {4, g2, {}}, {1, g3, {src}}})), linkEthernet,
         reportEvent("10.0.0.47", {"239.255.0.1", "239.255.0.2", "239.255.0.3"}, false)},
        {"igmp v3 all include without sources is a leave", ethIPv4(2, igmpV3Report({{1, g1, {}}, {3, g2, {}}})),
         linkEthernet, reportEvent("10.0.0.47", {"239.255.0.1", "239.255.0.2"}, true)},
        {"igmp v3 joins win over leaves", ethIPv4(2, igmpV3Report({{3, g1, {}}, {2, g2, {}}, {6, g3, {src}}})),
         linkEthernet, reportEvent("10.0.0.47", {"239.255.0.2", "239.255.0.3"}, false)},
        {"igmp v3 records with sources and auxiliary data",
         ethIPv4(2, igmpV3Report({{5, g1, {src, src + 1}, 2}, {3, g2, {}, 1}, {2, g3, {}}})), linkEthernet,
         reportEvent("10.0.0.47", {"239.255.0.1", "239.255.0.3"}, false)},
        {"igmp v3 more records announced than present", ethIPv4(2, igmpV3Report({{1, g1, {}}}, 500)), linkEthernet,
         reportEvent("10.0.0.47", {"239.255.0.1"}, true)},
        {"igmp v3 without records", ethIPv4(2, igmpV3Report({})), linkEthernet, std::nullopt},
    };
}

TEST(PacketCaptureParse, EdgeCases) {
    for (const auto& c : edgeCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(decode(c.frame, c.linkType)), describe(c.expected));
        EXPECT_EQ(decode(c.frame, c.linkType), c.expected);
    }
}

TEST(PacketCaptureParse, SourceCountPointingPastTheFrameEndsTheWalk) {
    // The second record claims 60000 sources: the walk must stop there without reading them,
    // and the third record is never reached.
    Bytes report = igmpV3Report({{2, ip(239, 255, 0, 1), {}}, {2, ip(239, 255, 0, 2), {}}, {2, ip(239, 255, 0, 3), {}}});
    report[8 + 8 + 2] = 0xEA;
    report[8 + 8 + 3] = 0x60;
    const auto event = decode(ethIPv4(2, report), linkEthernet);
    EXPECT_EQ(event, std::optional<Event>(reportEvent("10.0.0.47", {"239.255.0.1", "239.255.0.2"}, false)));
}

// Every prefix of every frame: nothing until the headers are complete, never a read past the end,
// and a UDP payload cut at the end of what was captured.
TEST(PacketCaptureParse, FramesCutAnywhereGiveNothingUntilTheirHeadersAreComplete) {
    auto samples = showNetworkSamples();
    for (const auto& s : loopbackSamples()) samples.push_back(s);
    for (const auto& s : samples) {
        const std::int32_t linkType = s.name.rfind("loopback", 0) == 0 ? linkNull : linkEthernet;
        if (!s.event) {
            for (std::size_t n = 0; n < s.frame.size(); ++n) decode(Bytes(s.frame.begin(), s.frame.begin() + n), linkType);
            continue;
        }
        // ARP and IGMP need their whole message; UDP its header, and the payload is cut.
        std::size_t complete = s.frame.size();
        if (const auto* u = std::get_if<PacketCapture::Udp>(&*s.event)) complete -= u->payload.size();
        for (std::size_t n = 0; n < s.frame.size(); ++n) {
            SCOPED_TRACE(s.name + ", cut to " + std::to_string(n) + " bytes");
            const auto event = decode(Bytes(s.frame.begin(), s.frame.begin() + n), linkType);
            if (n < complete) {
                EXPECT_FALSE(event) << describe(event);
            } else if (const auto* u = std::get_if<PacketCapture::Udp>(&*s.event)) {
                ASSERT_TRUE(event);
                const auto& got = std::get<PacketCapture::Udp>(*event);
                EXPECT_EQ(got.payload, Bytes(u->payload.begin(), u->payload.begin() + (n - complete)));
            } else {
                EXPECT_TRUE(event);
            }
        }
    }
}

TEST(PacketCaptureUdpHeader, ReadsAddressesAndPortsOfUdpFramesOnly) {
    const Bytes payload = artNetPoll();
    const Bytes datagram = ipv4(17, ip(10, 0, 0, 5), ip(239, 255, 0, 1), udp(50123, 5568, payload));
    const PacketCapture::UdpHeader expected{ip(10, 0, 0, 5), ip(239, 255, 0, 1), 50123, 5568};
    const Bytes withOptions =
        ipv4(17, ip(10, 0, 0, 5), ip(239, 255, 0, 1), udp(50123, 5568, payload), IPv4Options{0, 64, Bytes(8, 1)});

    struct ProbeCase {
        std::string name;
        Bytes frame;
        std::int32_t linkType;
        std::optional<PacketCapture::UdpHeader> expected;
    };
    const std::vector<ProbeCase> cases{
        {"untagged", ethernet(broadcastMac, consoleMac, 0x0800, datagram), linkEthernet, expected},
        {"tagged", ethernet(broadcastMac, consoleMac, 0x0800, datagram, std::uint16_t{20}), linkEthernet, expected},
        {"loopback 0", loopbackHeader(false) + datagram, linkNull, expected},
        {"loopback 108", loopbackHeader(true) + datagram, linkLoop, expected},
        {"ip options", ethernet(broadcastMac, consoleMac, 0x0800, withOptions), linkEthernet, expected},
        {"no payload", ethernet(broadcastMac, consoleMac, 0x0800,
                                ipv4(17, ip(10, 0, 0, 5), ip(239, 255, 0, 1), udp(50123, 5568, {}))),
         linkEthernet, expected},
        {"arp", ethernet(broadcastMac, consoleMac, 0x0806, arp(1, consoleMac, 1, Mac{}, 2)), linkEthernet, std::nullopt},
        {"tagged arp", ethernet(broadcastMac, consoleMac, 0x0806, arp(1, consoleMac, 1, Mac{}, 2), std::uint16_t{20}),
         linkEthernet, std::nullopt},
        {"igmp", ethernet(broadcastMac, consoleMac, 0x0800, ipv4(2, 1, 2, igmp(0x16, 0, 3))), linkEthernet, std::nullopt},
        {"tcp", ethernet(broadcastMac, consoleMac, 0x0800, ipv4(6, 1, 2, tcp(6454, 6454))), linkEthernet, std::nullopt},
        {"ipv6", ethernet(broadcastMac, consoleMac, 0x86DD, ipv6Udp(1, 123, {})), linkEthernet, std::nullopt},
        {"unknown link type", ethernet(broadcastMac, consoleMac, 0x0800, datagram), 113, std::nullopt},
        {"cut in udp header", Bytes(datagram.begin(), datagram.begin() + 27), linkNull, std::nullopt},
        {"options push udp header past the end",
         loopbackHeader(false) + Bytes(withOptions.begin(), withOptions.begin() + 30), linkNull, std::nullopt},
        {"empty", Bytes{}, linkEthernet, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[c.frame.size() + 1]);
        std::copy(c.frame.begin(), c.frame.end(), copy.get());
        EXPECT_EQ(PacketCapture::udpHeader(std::span<const std::uint8_t>(copy.get(), c.frame.size()), c.linkType),
                  c.expected);
    }
}

TEST(PacketCaptureUdpHeader, AgreesWithTheDecoderOnEveryUdpSample) {
    for (const auto& s : showNetworkSamples()) {
        const auto* u = s.event ? std::get_if<PacketCapture::Udp>(&*s.event) : nullptr;
        if (u == nullptr) continue;
        SCOPED_TRACE(s.name);
        const auto header = PacketCapture::udpHeader(s.frame, linkEthernet);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->sp, u->srcPort);
        EXPECT_EQ(header->dp, u->dstPort);
        const auto dottedOf = [](std::uint32_t a) {
            return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
                   std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
        };
        EXPECT_EQ(dottedOf(header->src), u->src);
        EXPECT_EQ(dottedOf(header->dst), u->dst);
    }
}

}  // namespace
}  // namespace qv
