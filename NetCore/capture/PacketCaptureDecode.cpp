// The frame decoder and the two packet-socket probes of PacketCapture. All of them read untrusted
// bytes: every read is preceded by a length check, and anything cut short gives nothing.
#include "NetCore/capture/PacketCapture.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr std::int32_t linkNull = 0;       // BSD loopback: 4-byte family header in host order
constexpr std::int32_t linkEthernet = 1;
constexpr std::int32_t linkLoop = 108;     // OpenBSD loopback: 4-byte family header in network order

constexpr std::uint16_t etherIPv4 = 0x0800;
constexpr std::uint16_t etherARP = 0x0806;
constexpr std::uint16_t etherVLAN = 0x8100;

constexpr std::uint8_t protoIGMP = 2;
constexpr std::uint8_t protoUDP = 17;

std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::string dotted(const std::uint8_t* p) {
    std::string s;
    s.reserve(15);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) s += '.';
        s += std::to_string(p[i]);
    }
    return s;
}

std::string macText(const std::uint8_t* p) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(17);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) s += ':';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0x0F];
    }
    return s;
}

// Where the network layer starts, what it carries and the VLAN ID of a tagged Ethernet frame.
struct LinkLayer {
    std::size_t offset = 0;
    std::uint16_t etherType = 0;
    std::optional<int> vlan;
};

std::optional<LinkLayer> linkLayer(std::span<const std::uint8_t> f, std::int32_t linkType) {
    if (linkType == linkNull || linkType == linkLoop) {
        if (f.size() < 4) return std::nullopt;
        return LinkLayer{4, etherIPv4, std::nullopt};
    }
    if (linkType != linkEthernet || f.size() < 14) return std::nullopt;
    LinkLayer l{14, be16(&f[12]), std::nullopt};
    if (l.etherType == etherVLAN && f.size() >= 18) {
        l.vlan = be16(&f[14]) & 0x0FFF;
        l.etherType = be16(&f[16]);
        l.offset = 18;
    }
    return l;
}

std::optional<PacketCapture::Event> decodeARP(std::span<const std::uint8_t> f, const LinkLayer& l) {
    const std::size_t o = l.offset;
    if (f.size() < o + 28) return std::nullopt;
    const std::uint8_t* spa = &f[o + 14];
    if (be32(spa) == 0) return std::nullopt;  // address probe: the sender has no address yet
    PacketCapture::Arp arp;
    arp.ip = dotted(spa);
    arp.mac = macText(&f[o + 8]);
    arp.isRequest = be16(&f[o + 6]) == 1;
    arp.time = PacketCapture::Clock::now();
    arp.vlan = l.vlan;
    return arp;
}

std::optional<PacketCapture::Event> decodeIGMP(std::span<const std::uint8_t> f, std::size_t o,
                                               std::size_t headerLength) {
    const std::size_t p = o + headerLength;
    if (f.size() < p + 8) return std::nullopt;
    const std::string source = dotted(&f[o + 12]);
    switch (f[p]) {
    case 0x11: {
        PacketCapture::IgmpQuery q;
        q.querier = source;
        q.group = dotted(&f[p + 4]);
        const std::size_t totalLength = be16(&f[o + 2]);
        if (totalLength >= headerLength + 12) {
            q.version = 3;
        } else {
            q.version = f[p + 1] != 0 ? 2 : 1;
        }
        q.time = PacketCapture::Clock::now();
        return q;
    }
    case 0x12:
    case 0x16:
    case 0x17: {
        PacketCapture::IgmpReport r;
        r.host = source;
        r.groups = {dotted(&f[p + 4])};
        r.leave = f[p] == 0x17;
        r.time = PacketCapture::Clock::now();
        return r;
    }
    case 0x22: {
        const std::size_t count = be16(&f[p + 6]);
        std::vector<std::string> joined;
        std::vector<std::string> left;
        std::size_t r = p + 8;
        for (std::size_t i = 0; i < count; ++i) {
            if (r > f.size() || f.size() - r < 8) break;
            const std::uint8_t type = f[r];
            const std::size_t auxWords = f[r + 1];
            const std::size_t sources = be16(&f[r + 2]);
            std::string group = dotted(&f[r + 4]);
            // Include mode with no sources: the host wants nothing more of this group.
            if ((type == 1 || type == 3) && sources == 0) {
                left.push_back(std::move(group));
            } else {
                joined.push_back(std::move(group));
            }
            r += 8 + 4 * (sources + auxWords);
        }
        if (joined.empty() && left.empty()) return std::nullopt;
        PacketCapture::IgmpReport rep;
        rep.host = source;
        rep.leave = joined.empty();
        rep.groups = rep.leave ? std::move(left) : std::move(joined);
        rep.time = PacketCapture::Clock::now();
        return rep;
    }
    default:
        return std::nullopt;
    }
}

std::optional<PacketCapture::Event> decodeUDP(std::span<const std::uint8_t> f, std::size_t o,
                                              std::size_t headerLength) {
    const std::size_t u = o + headerLength;
    if (f.size() < u + 8) return std::nullopt;
    const std::size_t udpLength = be16(&f[u + 4]);
    if (udpLength <= 8) return std::nullopt;  // no payload (or a length that cannot be)
    const std::size_t end = std::min(u + udpLength, f.size());
    PacketCapture::Udp udp;
    udp.src = dotted(&f[o + 12]);
    udp.dst = dotted(&f[o + 16]);
    udp.srcPort = be16(&f[u]);
    udp.dstPort = be16(&f[u + 2]);
    udp.payload.assign(f.begin() + static_cast<std::ptrdiff_t>(u + 8),
                       f.begin() + static_cast<std::ptrdiff_t>(end));
    udp.time = PacketCapture::Clock::now();
    return udp;
}

// IPv4 header length in bytes, or nothing when the header is absent, not version 4 or shorter
// than the 20 bytes every IPv4 header has (a smaller length would overlap the next layer).
std::optional<std::size_t> ipv4HeaderLength(std::span<const std::uint8_t> f, std::size_t o) {
    if (f.size() < o + 20 || (f[o] >> 4) != 4) return std::nullopt;
    const std::size_t length = std::size_t{f[o] & 0x0Fu} * 4;
    if (length < 20) return std::nullopt;
    return length;
}

}  // namespace

std::optional<PacketCapture::Event> PacketCapture::parse(std::span<const std::uint8_t> frame,
                                                         std::int32_t linkType) {
    const auto link = linkLayer(frame, linkType);
    if (!link) return std::nullopt;
    if (link->etherType == etherARP && linkType == linkEthernet) return decodeARP(frame, *link);
    if (link->etherType != etherIPv4) return std::nullopt;
    const std::size_t o = link->offset;
    const auto headerLength = ipv4HeaderLength(frame, o);
    if (!headerLength) return std::nullopt;
    switch (frame[o + 9]) {
    case protoIGMP:
        return decodeIGMP(frame, o, *headerLength);
    case protoUDP:
        return decodeUDP(frame, o, *headerLength);
    default:
        return std::nullopt;
    }
}

std::optional<PacketCapture::UdpHeader> PacketCapture::udpHeader(std::span<const std::uint8_t> frame,
                                                                 std::int32_t linkType) {
    std::size_t o = 0;
    if (linkType == linkNull || linkType == linkLoop) {
        o = 4;
    } else if (linkType == linkEthernet && frame.size() >= 14 && be16(&frame[12]) == etherIPv4) {
        o = 14;
    } else if (linkType == linkEthernet && frame.size() >= 18 && be16(&frame[12]) == etherVLAN &&
               be16(&frame[16]) == etherIPv4) {
        o = 18;
    } else {
        return std::nullopt;
    }
    if (frame.size() < o + 28) return std::nullopt;
    const auto headerLength = ipv4HeaderLength(frame, o);
    if (!headerLength || frame[o + 9] != protoUDP) return std::nullopt;
    const std::size_t u = o + *headerLength;
    if (frame.size() < u + 8) return std::nullopt;
    return UdpHeader{be32(&frame[o + 12]), be32(&frame[o + 16]), be16(&frame[u]), be16(&frame[u + 2])};
}

std::optional<PacketCapture::VlanTag> PacketCapture::vlanFromAux(std::span<const std::uint8_t> control) {
    // Control messages in their 64-bit layout: 8-byte length, 4-byte level, 4-byte type, data from
    // byte 16. The auxiliary data holds the status at data offset 0 and, at message offsets 32 and
    // 34, the tag control information and the tag protocol identifier (host byte order).
    constexpr std::uint32_t statusVlanValid = 0x10;
    constexpr std::uint32_t statusVlanTpidValid = 0x40;
    constexpr std::size_t auxMessageLength = 36;

    const auto read = [&](std::size_t at, auto value) {
        std::memcpy(&value, control.data() + at, sizeof value);
        return value;
    };

    std::size_t pos = 0;
    while (control.size() - pos >= 16) {
        const std::uint64_t length = read(pos, std::uint64_t{});
        if (length <= 15) return std::nullopt;
        const std::size_t remaining = control.size() - pos;
        const std::int32_t level = read(pos + 8, std::int32_t{});
        const std::int32_t type = read(pos + 12, std::int32_t{});
        if (length >= auxMessageLength && level == solPacket && type == packetAuxdata &&
            remaining >= auxMessageLength) {
            const std::uint32_t status = read(pos + 16, std::uint32_t{});
            const std::uint16_t tci = read(pos + 32, std::uint16_t{});
            const std::uint16_t tpid = read(pos + 34, std::uint16_t{});
            if ((status & statusVlanValid) == 0 && tci == 0) return std::nullopt;
            const bool tpidGiven = tpid != 0 && (status & statusVlanTpidValid) != 0;
            return VlanTag{tpidGiven ? tpid : etherVLAN, tci};
        }
        // Skip the message (also a truncated auxiliary one); a length past the end ends the walk.
        if (length > remaining) return std::nullopt;
        const std::size_t step = (static_cast<std::size_t>(length) + 7) & ~std::size_t{7};
        if (step >= remaining) return std::nullopt;
        pos += step;
    }
    return std::nullopt;
}

}  // namespace qv
