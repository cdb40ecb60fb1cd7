#include "NetCore/protocols/PTP.h"

#include "NetCore/protocols/WireText.h"

namespace qv {

namespace {

constexpr std::size_t minimumDatagram = 34;

// Version 2 Announce
constexpr std::size_t v2AnnounceLength = 64;
constexpr std::uint8_t v2AnnounceType = 11;
constexpr std::size_t v2Domain = 4;
constexpr std::size_t v2SenderIdentity = 20;
constexpr std::size_t v2Priority1 = 47;
constexpr std::size_t v2ClockClass = 48;
constexpr std::size_t v2Priority2 = 52;
constexpr std::size_t v2GrandmasterIdentity = 53;
constexpr std::size_t v2StepsRemoved = 61;
constexpr std::size_t identityLength = 8;

// Version 1 Sync
constexpr std::size_t v1SyncLength = 80;
constexpr std::size_t v1Subdomain = 4;
constexpr std::size_t v1SubdomainLength = 16;
constexpr std::size_t v1SenderUUID = 22;
constexpr std::size_t v1Control = 32;
constexpr std::size_t v1GrandmasterUUID = 54;
constexpr std::size_t v1Stratum = 67;
constexpr std::size_t uuidLength = 6;

std::optional<PTP::Announcement> parseV2(std::span<const std::uint8_t> d) {
    if (d.size() < v2AnnounceLength || (d[0] & 0x0F) != v2AnnounceType) return std::nullopt;
    PTP::Announcement a;
    a.version = 2;
    a.domain = "Domäne " + std::to_string(d[v2Domain]);
    a.sender = PTP::hex(d.subspan(v2SenderIdentity, identityLength), ":");
    a.grandmaster = PTP::hex(d.subspan(v2GrandmasterIdentity, identityLength), ":");
    a.priority1 = d[v2Priority1];
    a.clockClass = d[v2ClockClass];
    a.priority2 = d[v2Priority2];
    a.stepsRemoved = wiretext::be16(d.data() + v2StepsRemoved);
    return a;
}

std::optional<PTP::Announcement> parseV1(std::span<const std::uint8_t> d) {
    if (d.size() < v1SyncLength || d[0] != 0 || d[1] != 1 || d[v1Control] != 0) return std::nullopt;
    PTP::Announcement a;
    a.version = 1;
    auto subdomain = d.subspan(v1Subdomain, v1SubdomainLength);
    std::size_t length = 0;
    while (length < subdomain.size() && subdomain[length] != 0) ++length;
    a.domain = length == 0 ? std::string("_DFLT") : wiretext::decodeUTF8(subdomain.first(length));
    a.sender = PTP::hex(d.subspan(v1SenderUUID, uuidLength), ":");
    a.grandmaster = PTP::hex(d.subspan(v1GrandmasterUUID, uuidLength), ":");
    a.stratum = d[v1Stratum];
    return a;
}

}  // namespace

std::optional<PTP::Announcement> PTP::parse(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < minimumDatagram) return std::nullopt;
    if ((datagram[1] & 0x0F) == 2) return parseV2(datagram);
    return parseV1(datagram);
}

std::string PTP::hex(std::span<const std::uint8_t> bytes, std::string_view sep) {
    return wiretext::hexBytes(bytes, sep, false);
}

}  // namespace qv
