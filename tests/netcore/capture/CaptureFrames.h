#pragma once
// Hand-built frames of the show network for the capture tests, and the events the decoder must
// make of them. The same list is written into the capture files under tests/fixtures/capture/.
#include "NetCore/capture/PacketCapture.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::capturetest {

using Bytes = std::vector<std::uint8_t>;
using Event = PacketCapture::Event;

constexpr std::int32_t linkNull = 0;
constexpr std::int32_t linkEthernet = 1;
constexpr std::int32_t linkLoop = 108;

inline void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

constexpr std::uint32_t ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d;
}

using Mac = std::array<std::uint8_t, 6>;
inline constexpr Mac broadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr Mac consoleMac{0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
inline constexpr Mac nodeMac{0x02, 0x42, 0xAC, 0x11, 0x00, 0x2F};
inline constexpr Mac switchMac{0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};

// Ethernet II, optionally with one 802.1Q tag carrying `tci`.
inline Bytes ethernet(const Mac& dst, const Mac& src, std::uint16_t etherType, const Bytes& payload,
                      std::optional<std::uint16_t> tci = std::nullopt) {
    Bytes b(dst.begin(), dst.end());
    b.insert(b.end(), src.begin(), src.end());
    if (tci) {
        put16(b, 0x8100);
        put16(b, *tci);
    }
    put16(b, etherType);
    return b + payload;
}

// The 4-byte family header of a loopback link (AF_INET), in the given byte order.
inline Bytes loopbackHeader(bool networkOrder) {
    return networkOrder ? Bytes{0, 0, 0, 2} : Bytes{2, 0, 0, 0};
}

inline Bytes arp(std::uint16_t op, const Mac& senderMac, std::uint32_t senderIp, const Mac& targetMac,
                 std::uint32_t targetIp) {
    Bytes b;
    put16(b, 1);       // Ethernet
    put16(b, 0x0800);  // IPv4
    b.push_back(6);
    b.push_back(4);
    put16(b, op);
    b.insert(b.end(), senderMac.begin(), senderMac.end());
    put32(b, senderIp);
    b.insert(b.end(), targetMac.begin(), targetMac.end());
    put32(b, targetIp);
    return b;
}

struct IPv4Options {
    std::uint16_t fragment = 0;     // flags and fragment offset
    std::uint8_t ttl = 64;
    Bytes options;                  // appended to the 20-byte header (multiple of 4 bytes)
};

inline Bytes ipv4(std::uint8_t protocol, std::uint32_t src, std::uint32_t dst, const Bytes& payload,
                  const IPv4Options& opt = {}) {
    const std::size_t headerLength = 20 + opt.options.size();
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(0x40 | (headerLength / 4)));
    b.push_back(0);
    put16(b, static_cast<std::uint16_t>(headerLength + payload.size()));
    put16(b, 0x1234);
    put16(b, opt.fragment);
    b.push_back(opt.ttl);
    b.push_back(protocol);
    put16(b, 0);  // checksum, below
    put32(b, src);
    put32(b, dst);
    b.insert(b.end(), opt.options.begin(), opt.options.end());
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < headerLength; i += 2) sum += (b[i] << 8) | b[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    b[10] = static_cast<std::uint8_t>(~sum >> 8);
    b[11] = static_cast<std::uint8_t>(~sum);
    return b + payload;
}

// `length` overrides the UDP length field (default: header plus payload).
inline Bytes udp(std::uint16_t sp, std::uint16_t dp, const Bytes& payload,
                 std::optional<std::uint16_t> length = std::nullopt) {
    Bytes b;
    put16(b, sp);
    put16(b, dp);
    put16(b, length.value_or(static_cast<std::uint16_t>(8 + payload.size())));
    put16(b, 0);
    return b + payload;
}

inline Bytes tcp(std::uint16_t sp, std::uint16_t dp) {
    Bytes b;
    put16(b, sp);
    put16(b, dp);
    put32(b, 1);
    put32(b, 0);
    put16(b, 0x5002);  // header length 5 words, SYN
    put16(b, 64240);
    put32(b, 0);
    return b;
}

// IGMP version 1/2 message (8 bytes) or a version 3 query (12 bytes, `v3Query`).
inline Bytes igmp(std::uint8_t type, std::uint8_t maxResponse, std::uint32_t group, bool v3Query = false) {
    Bytes b{type, maxResponse, 0, 0};
    put32(b, group);
    if (v3Query) {
        b.push_back(0x02);  // robustness 2
        b.push_back(125);   // query interval
        put16(b, 0);        // no sources
    }
    return b;
}

struct GroupRecord {
    std::uint8_t type;
    std::uint32_t group;
    std::vector<std::uint32_t> sources;
    std::uint8_t auxWords = 0;
};

// IGMP version 3 report; `count` overrides the number of records announced.
inline Bytes igmpV3Report(const std::vector<GroupRecord>& records,
                          std::optional<std::uint16_t> count = std::nullopt) {
    Bytes b{0x22, 0, 0, 0, 0, 0};
    put16(b, count.value_or(static_cast<std::uint16_t>(records.size())));
    for (const auto& r : records) {
        b.push_back(r.type);
        b.push_back(r.auxWords);
        put16(b, static_cast<std::uint16_t>(r.sources.size()));
        put32(b, r.group);
        for (auto s : r.sources) put32(b, s);
        for (int i = 0; i < r.auxWords; ++i) put32(b, 0xA5A5A5A5);
    }
    return b;
}

inline Bytes ipv6Udp(std::uint16_t sp, std::uint16_t dp, const Bytes& payload) {
    const Bytes u = udp(sp, dp, payload);
    Bytes b{0x60, 0, 0, 0};
    put16(b, static_cast<std::uint16_t>(u.size()));
    b.push_back(17);
    b.push_back(64);
    for (int i = 0; i < 15; ++i) b.push_back(0xFE);  // fe..fe:1 and ff02::101, arbitrary
    b.push_back(0x01);
    b.push_back(0xFF);
    b.push_back(0x02);
    for (int i = 0; i < 13; ++i) b.push_back(0);
    b.push_back(0x65);
    return b + u;
}

inline Bytes artNetPoll() {
    return text(std::string("Art-Net\0", 8)) + Bytes{0x00, 0x20, 0x00, 0x0E, 0x06, 0x00};
}

// The head of a sACN data packet (root layer preamble and identifier): enough to be recognised.
inline Bytes sacnHead() {
    return Bytes{0x00, 0x10, 0x00, 0x00} + text(std::string("ASC-E1.17\0\0\0", 12));
}

// A BOOTP request with the DHCP magic cookie and "DHCP discover", cut to what the tests need.
inline Bytes dhcpDiscover() {
    Bytes b{1, 1, 6, 0, 0x3C, 0x1D, 0x00, 0x7E};
    b.resize(28, 0);
    b.insert(b.end(), nodeMac.begin(), nodeMac.end());
    b.resize(236, 0);
    b = b + Bytes{0x63, 0x82, 0x53, 0x63, 53, 1, 1, 255};
    return b;
}

// An NTP version 4 client request: 48 bytes, mode 3.
inline Bytes ntpRequest() {
    Bytes b(48, 0);
    b[0] = 0x23;
    return b;
}

// One frame of a capture file with what the capture must make of it.
struct Sample {
    std::string name;
    Bytes frame;                         // the captured bytes
    std::uint32_t wireLength = 0;        // 0: the frame was captured whole
    bool passesCaptureFilter = false;    // the libpcap capture filter lets it through (untagged view)
    std::optional<Event> event;          // what the decoder makes of it (time left at its default),
                                         // whether or not the capture filter lets it through
};

inline PacketCapture::Udp udpEvent(std::string src, std::string dst, std::uint16_t sp, std::uint16_t dp,
                                   Bytes payload) {
    PacketCapture::Udp u;
    u.src = std::move(src);
    u.dst = std::move(dst);
    u.srcPort = sp;
    u.dstPort = dp;
    u.payload = std::move(payload);
    return u;
}

inline PacketCapture::Arp arpEvent(std::string ipText, std::string mac, bool isRequest,
                                   std::optional<int> vlan = std::nullopt) {
    PacketCapture::Arp a;
    a.ip = std::move(ipText);
    a.mac = std::move(mac);
    a.isRequest = isRequest;
    a.vlan = vlan;
    return a;
}

inline PacketCapture::IgmpQuery queryEvent(std::string querier, std::string group, int version) {
    PacketCapture::IgmpQuery q;
    q.querier = std::move(querier);
    q.group = std::move(group);
    q.version = version;
    return q;
}

inline PacketCapture::IgmpReport reportEvent(std::string host, std::vector<std::string> groups, bool leave) {
    PacketCapture::IgmpReport r;
    r.host = std::move(host);
    r.groups = std::move(groups);
    r.leave = leave;
    return r;
}

// The Ethernet frames of the capture files, in file order.
inline std::vector<Sample> showNetworkSamples() {
    const std::uint32_t console = ip(10, 0, 0, 5);
    const std::uint32_t node = ip(10, 0, 0, 47);
    const std::uint32_t querier = ip(10, 0, 0, 1);
    const std::uint32_t group = ip(239, 255, 0, 1);
    const std::uint32_t allRouters = ip(224, 0, 0, 2);
    const std::uint32_t allHosts = ip(224, 0, 0, 1);
    const Mac groupMac{0x01, 0x00, 0x5E, 0x7F, 0x00, 0x01};

    const Bytes artNet = artNetPoll();
    const Bytes sacn = sacnHead();
    const Bytes dhcp = dhcpDiscover();
    const Bytes ntp = ntpRequest();
    const Bytes truncatedWhole =
        ethernet(broadcastMac, consoleMac, 0x0800,
                 ipv4(17, console, ip(10, 255, 255, 255), udp(6454, 6454, artNet)));

    std::vector<Sample> s;
    s.push_back({"arp request", ethernet(broadcastMac, consoleMac, 0x0806, arp(1, consoleMac, console, Mac{}, node)),
                 0, true, arpEvent("10.0.0.5", "00:1B:21:0A:0B:0C", true)});
    s.push_back({"arp reply", ethernet(consoleMac, nodeMac, 0x0806, arp(2, nodeMac, node, consoleMac, console)),
                 0, true, arpEvent("10.0.0.47", "02:42:AC:11:00:2F", false)});
    s.push_back({"arp probe", ethernet(broadcastMac, nodeMac, 0x0806, arp(1, nodeMac, 0, Mac{}, node)),
                 0, true, std::nullopt});
    s.push_back({"igmp v2 report", ethernet(groupMac, nodeMac, 0x0800, ipv4(2, node, group, igmp(0x16, 0, group))),
                 0, true, reportEvent("10.0.0.47", {"239.255.0.1"}, false)});
    s.push_back({"igmp v2 general query",
                 ethernet(Mac{0x01, 0x00, 0x5E, 0, 0, 1}, switchMac, 0x0800, ipv4(2, querier, allHosts, igmp(0x11, 100, 0))),
                 0, true, queryEvent("10.0.0.1", "0.0.0.0", 2)});
    s.push_back({"igmp v2 leave",
                 ethernet(Mac{0x01, 0x00, 0x5E, 0, 0, 2}, nodeMac, 0x0800, ipv4(2, node, allRouters, igmp(0x17, 0, group))),
                 0, true, reportEvent("10.0.0.47", {"239.255.0.1"}, true)});
    s.push_back({"art-net poll", ethernet(broadcastMac, consoleMac, 0x0800,
                                          ipv4(17, console, ip(10, 255, 255, 255), udp(6454, 6454, artNet))),
                 0, true, udpEvent("10.0.0.5", "10.255.255.255", 6454, 6454, artNet)});
    s.push_back({"sacn", ethernet(groupMac, consoleMac, 0x0800, ipv4(17, console, group, udp(50123, 5568, sacn))),
                 0, true, udpEvent("10.0.0.5", "239.255.0.1", 50123, 5568, sacn)});
    s.push_back({"dhcp discover", ethernet(broadcastMac, nodeMac, 0x0800,
                                           ipv4(17, 0, ip(255, 255, 255, 255), udp(68, 67, dhcp))),
                 0, true, udpEvent("0.0.0.0", "255.255.255.255", 68, 67, dhcp)});
    s.push_back({"ntp request", ethernet(switchMac, nodeMac, 0x0800, ipv4(17, node, querier, udp(40000, 123, ntp))),
                 0, true, udpEvent("10.0.0.47", "10.0.0.1", 40000, 123, ntp)});
    // Tagged frames: the decoder understands them, but the libpcap filter looks at the outer
    // EtherType, so a replayed file does not pass them (a live Linux capture sees them untagged).
    s.push_back({"arp request vlan 20",
                 ethernet(broadcastMac, consoleMac, 0x0806, arp(1, consoleMac, ip(10, 20, 0, 5), Mac{}, ip(10, 20, 0, 9)),
                          std::uint16_t{0x2014}),
                 0, false, arpEvent("10.20.0.5", "00:1B:21:0A:0B:0C", true, 20)});
    s.push_back({"art-net vlan 20", ethernet(broadcastMac, consoleMac, 0x0800,
                                             ipv4(17, ip(10, 20, 0, 5), ip(10, 20, 255, 255), udp(6454, 6454, artNet)),
                                             std::uint16_t{0xA014}),
                 0, false, udpEvent("10.20.0.5", "10.20.255.255", 6454, 6454, artNet)});
    s.push_back({"truncated in udp header", Bytes(truncatedWhole.begin(), truncatedWhole.begin() + 14 + 20 + 5),
                 static_cast<std::uint32_t>(truncatedWhole.size()), true, std::nullopt});
    s.push_back({"udp without payload", ethernet(broadcastMac, consoleMac, 0x0800,
                                                 ipv4(17, console, ip(10, 255, 255, 255), udp(6454, 6454, {}))),
                 0, true, std::nullopt});
    s.push_back({"lldp (not ip)", ethernet(Mac{0x01, 0x80, 0xC2, 0, 0, 0x0E}, switchMac, 0x88CC,
                                           Bytes{0x02, 0x07, 0x04, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0, 0}),
                 0, false, std::nullopt});
    s.push_back({"ipv6 ntp", ethernet(switchMac, nodeMac, 0x86DD, ipv6Udp(40000, 123, ntp)), 0, true, std::nullopt});
    s.push_back({"udp other port", ethernet(switchMac, nodeMac, 0x0800, ipv4(17, node, querier, udp(40000, 9999, ntp))),
                 0, false, udpEvent("10.0.0.47", "10.0.0.1", 40000, 9999, ntp)});
    s.push_back({"tcp http", ethernet(switchMac, nodeMac, 0x0800, ipv4(6, node, querier, tcp(40000, 80))),
                 0, false, std::nullopt});
    return s;
}

// The frames of the loopback capture file (link type 0, family header in host order).
inline std::vector<Sample> loopbackSamples() {
    const Bytes artNet = artNetPoll();
    const std::uint32_t local = ip(127, 0, 0, 1);
    std::vector<Sample> s;
    s.push_back({"loopback art-net", loopbackHeader(false) + ipv4(17, local, local, udp(50000, 6454, artNet)),
                 0, true, udpEvent("127.0.0.1", "127.0.0.1", 50000, 6454, artNet)});
    s.push_back({"loopback other port", loopbackHeader(false) + ipv4(17, local, local, udp(50000, 9999, artNet)),
                 0, false, udpEvent("127.0.0.1", "127.0.0.1", 50000, 9999, artNet)});
    s.push_back({"loopback sacn", loopbackHeader(false) + ipv4(17, local, local, udp(50001, 5568, sacnHead())),
                 0, true, udpEvent("127.0.0.1", "127.0.0.1", 50001, 5568, sacnHead())});
    return s;
}

// The event with its time cleared, so that it compares with the expected one.
inline Event withoutTime(Event e) {
    std::visit([](auto& v) { v.time = {}; }, e);
    return e;
}

}  // namespace qv::capturetest
