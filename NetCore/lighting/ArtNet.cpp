#include "NetCore/lighting/ArtNet.h"

#include "NetCore/lighting/PacketText.h"
#include "NetCore/protocols/WireText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace qv {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t opPoll = 0x2000;
constexpr std::uint16_t opPollReply = 0x2100;
constexpr std::uint16_t opDmx = 0x5000;
constexpr std::uint16_t opTodRequest = 0x8000;
constexpr std::uint16_t opTodData = 0x8100;
constexpr std::uint16_t opRdm = 0x8300;
constexpr std::uint16_t opTimeCode = 0x9700;
constexpr std::uint8_t protocolVersion = 14;

constexpr std::size_t opCodeOffset = 8;
constexpr std::size_t minimumDatagram = 10;
constexpr std::size_t maxDmxSlots = 512;

// ArtPollReply
constexpr std::size_t pollReplyLength = 239;
constexpr std::size_t replyIP = 10;
constexpr std::size_t replyPort = 14;
constexpr std::size_t replyVersion = 16;
constexpr std::size_t replyNet = 18;
constexpr std::size_t replySubNet = 19;
constexpr std::size_t replyOem = 20;
constexpr std::size_t replyStatus1 = 23;
constexpr std::size_t replyEsta = 24;
constexpr std::size_t replyShortName = 26;
constexpr std::size_t shortNameField = 18;
constexpr std::size_t replyLongName = 44;
constexpr std::size_t longNameField = 64;
constexpr std::size_t replyNodeReport = 108;
constexpr std::size_t nodeReportField = 64;
constexpr std::size_t replyNumPorts = 173;
constexpr std::size_t replyPortTypes = 174;
constexpr std::size_t replyGoodInput = 178;
constexpr std::size_t replyGoodOutput = 182;
constexpr std::size_t replySwIn = 186;
constexpr std::size_t replySwOut = 190;
constexpr std::size_t replyStyle = 200;
constexpr std::size_t replyMAC = 201;
constexpr std::size_t replyBindIP = 207;
constexpr std::size_t replyBindIndex = 211;
constexpr std::size_t replyStatus2 = 212;
constexpr std::size_t maxPorts = 4;
constexpr std::string_view nodeReport = "#0001 [0000] Quorvantis ok";

// ArtTodRequest / ArtTodData / ArtRdm share Net at 21 and the address at 23 or 24.
constexpr std::size_t todRequestLength = 56;
constexpr std::size_t netOffset = 21;
constexpr std::size_t rdmHeaderLength = 24;

Bytes start(std::size_t length, std::uint16_t opCode) {
    Bytes b(length, 0);
    std::copy(ArtNet::header.begin(), ArtNet::header.end(), b.begin());
    b[opCodeOffset] = static_cast<std::uint8_t>(opCode);
    b[opCodeOffset + 1] = static_cast<std::uint8_t>(opCode >> 8);
    return b;
}

void putVersion(Bytes& b) {
    b[10] = 0;
    b[11] = protocolVersion;
}

// Four numbers 0-255 from a dotted text, or nothing. Empty segments and segments that are no such
// number are skipped, as a lenient reading of what the caller configured.
std::optional<std::array<std::uint8_t, 4>> ipv4(std::string_view text) {
    std::array<std::uint8_t, 4> out{};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t dot = text.find('.', pos);
        if (dot == std::string_view::npos) dot = text.size();
        const std::string_view segment = text.substr(pos, dot - pos);
        pos = dot + 1;
        if (segment.empty()) continue;
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), value);
        if (ec != std::errc{} || end != segment.data() + segment.size() || value > 255) continue;
        if (count == 4) return std::nullopt;
        out[count++] = static_cast<std::uint8_t>(value);
    }
    if (count != 4) return std::nullopt;
    return out;
}

ArtNet::PollReply parsePollReply(std::span<const std::uint8_t> d) {
    ArtNet::PollReply r;
    r.ip = wiretext::dottedIPv4(d.subspan<replyIP, 4>());
    r.firmware = d[replyVersion] * 256 + d[replyVersion + 1];
    r.oem = d[replyOem] * 256 + d[replyOem + 1];
    r.estaCode = d[replyEsta + 1] * 256 + d[replyEsta];
    const auto name = [&](std::size_t offset, std::size_t size) {
        return packettext::trimSpacesAndTabs(packettext::readName(d.subspan(offset, size)));
    };
    r.shortName = name(replyShortName, shortNameField);
    r.longName = name(replyLongName, longNameField);
    r.nodeReport = name(replyNodeReport, nodeReportField);
    r.mac = wiretext::hexBytes(d.subspan(replyMAC, 6), ":", true);
    r.bindIndex = d.size() > replyBindIndex ? d[replyBindIndex] : 0;

    const std::size_t count = std::min<std::size_t>(d[replyNumPorts], maxPorts);
    const int base = (std::max(r.bindIndex, 1) - 1) * 4;
    const int prefix = ((d[replyNet] & 0x7F) << 8) | ((d[replySubNet] & 0x0F) << 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t type = d[replyPortTypes + i];
        const int number = base + static_cast<int>(i) + 1;
        if (type & 0x80) {
            const std::uint8_t good = d[replyGoodOutput + i];
            ArtNet::PortInfo p;
            p.universe = prefix | (d[replySwOut + i] & 0x0F);
            p.isOutput = true;
            p.active = (good & 0x80) != 0;
            p.port = number;
            p.merging = (good & 0x08) != 0;
            p.sACN = (good & 0x01) != 0;
            p.ltp = (good & 0x02) != 0;
            r.ports.push_back(p);
        }
        if (type & 0x40) {
            ArtNet::PortInfo p;
            p.universe = prefix | (d[replySwIn + i] & 0x0F);
            p.isOutput = false;
            p.active = (d[replyGoodInput + i] & 0x80) != 0;
            p.port = number;
            r.ports.push_back(p);
        }
    }
    return r;
}

ArtNet::DmxInfo parseDmx(std::span<const std::uint8_t> d) {
    constexpr std::size_t dataOffset = 18;
    ArtNet::DmxInfo info;
    info.sequence = d[12];
    info.universe = d[14] + 256 * d[15];
    info.length = wiretext::be16(d.data() + 16);
    // The declared length is only a limit: never more than 512 and never past the datagram.
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(info.length), maxDmxSlots);
    const std::size_t end = std::min(dataOffset + wanted, d.size());
    if (end > dataOffset) info.data.assign(d.begin() + dataOffset, d.begin() + static_cast<std::ptrdiff_t>(end));
    return info;
}

ArtNet::TodData parseTod(std::span<const std::uint8_t> d) {
    constexpr std::size_t countOffset = 27;
    constexpr std::size_t uidOffset = 28;
    ArtNet::TodData tod;
    tod.universe = d[netOffset] * 256 + d[23];
    const std::size_t count = d[countOffset];
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = uidOffset + 6 * k;
        if (at + 6 > d.size()) break;
        tod.uids.push_back(*RDM::UID::fromBytes(d.subspan(at, 6)));
    }
    return tod;
}

}  // namespace

std::vector<std::uint8_t> ArtNet::pollPacket() {
    Bytes b = start(14, opPoll);
    putVersion(b);
    b[12] = 0x02;  // send ArtPollReply whenever node conditions change
    b[13] = 0x00;  // diagnostics priority
    return b;
}

std::vector<std::uint8_t> ArtNet::pollReplyPacket(std::string_view ip, std::span<const std::uint8_t> mac,
                                                  std::string_view shortName, std::string_view longName, int net,
                                                  int subNet, std::span<const int> universes, int bindIndex) {
    Bytes b = start(pollReplyLength, opPollReply);
    if (const auto address = ipv4(ip)) {
        std::copy(address->begin(), address->end(), b.begin() + replyIP);
        std::copy(address->begin(), address->end(), b.begin() + replyBindIP);
    }
    b[replyPort] = static_cast<std::uint8_t>(port & 0xFF);
    b[replyPort + 1] = static_cast<std::uint8_t>(port >> 8);
    b[replyVersion] = 0x00;
    b[replyVersion + 1] = 0x01;
    b[replyNet] = static_cast<std::uint8_t>(net & 0x7F);
    b[replySubNet] = static_cast<std::uint8_t>(subNet & 0x0F);
    b[replyOem] = 0x00;
    b[replyOem + 1] = 0xFF;
    b[replyStatus1] = 0xD0;  // indicators normal, addresses set on the front panel
    b[replyEsta] = 0xF0;     // ESTA 0x7FF0 (prototyping), low byte first
    b[replyEsta + 1] = 0x7F;
    const std::span<std::uint8_t> bytes(b);
    packettext::writeName(bytes.subspan(replyShortName, shortNameField), shortName);
    packettext::writeName(bytes.subspan(replyLongName, longNameField), longName);
    packettext::writeName(bytes.subspan(replyNodeReport, nodeReportField), nodeReport);
    const std::size_t count = std::min(universes.size(), maxPorts);
    b[replyNumPorts] = static_cast<std::uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        b[replyPortTypes + i] = 0x80;   // DMX512 output from Art-Net
        b[replyGoodOutput + i] = 0x80;  // data is being output
        b[replySwOut + i] = static_cast<std::uint8_t>(universes[i] & 0x0F);
    }
    b[replyStyle] = 0x06;  // StVisual
    if (mac.size() == 6) std::copy(mac.begin(), mac.end(), b.begin() + replyMAC);
    b[replyBindIndex] = static_cast<std::uint8_t>(std::clamp(bindIndex, 0, 255));
    b[replyStatus2] = 0x08;  // 15-bit Port-Address supported
    return b;
}

std::vector<std::uint8_t> ArtNet::todRequest(int universe) {
    Bytes b = start(todRequestLength, opTodRequest);
    putVersion(b);
    b[netOffset] = static_cast<std::uint8_t>((universe >> 8) & 0x7F);
    b[22] = 0x00;  // TodFull
    b[23] = 1;     // one address follows
    b[24] = static_cast<std::uint8_t>(universe & 0xFF);
    return b;
}

std::vector<std::uint8_t> ArtNet::rdmPacket(int universe, std::span<const std::uint8_t> rdm) {
    Bytes b = start(rdmHeaderLength, opRdm);
    putVersion(b);
    b[12] = 0x01;  // RDM version: E1.20 standard
    b[netOffset] = static_cast<std::uint8_t>((universe >> 8) & 0x7F);
    b[22] = 0x00;  // ArProcess
    b[23] = static_cast<std::uint8_t>(universe & 0xFF);
    b.insert(b.end(), rdm.begin(), rdm.end());
    return b;
}

std::optional<ArtNet::Packet> ArtNet::parse(std::span<const std::uint8_t> d) {
    if (d.size() < minimumDatagram) return std::nullopt;
    if (!std::equal(header.begin(), header.end(), d.begin())) return std::nullopt;
    const int opCode = d[opCodeOffset] + 256 * d[opCodeOffset + 1];
    const auto atLeast = [&](std::size_t n) { return d.size() >= n; };
    switch (opCode) {
    case opPoll:
        return Poll{};
    case opPollReply:
        if (!atLeast(207)) return std::nullopt;
        return parsePollReply(d);
    case opDmx:
        if (!atLeast(18)) return std::nullopt;
        return parseDmx(d);
    case opTodData:
        if (!atLeast(28)) return std::nullopt;
        return parseTod(d);
    case opRdm:
        if (!atLeast(25)) return std::nullopt;
        return RdmData{d[netOffset] * 256 + d[23], Bytes(d.begin() + rdmHeaderLength, d.end())};
    case opTimeCode:
        if (!atLeast(19)) return std::nullopt;
        return TimeCode{d[17], d[16], d[15], d[14], d[18]};
    default:
        return Other{opCode};
    }
}

std::string ArtNet::label(int universe) {
    return fmt::format("{}:{}:{}", universe >> 8, (universe >> 4) & 15, universe & 15);
}

std::string ArtNet::TimeCode::text() const {
    return fmt::format("{:02d}:{:02d}:{:02d}:{:02d}", hours, minutes, seconds, frames);
}

std::string ArtNet::TimeCode::fpsLabel() const {
    switch (std::clamp(type, 0, 3)) {
    case 0: return "24 fps (Film)";
    case 1: return "25 fps (EBU)";
    case 2: return "29,97 fps (DF)";
    default: return "30 fps (SMPTE)";
    }
}

}  // namespace qv
