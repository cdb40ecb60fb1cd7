#include "NetCore/lighting/SACN.h"

#include <algorithm>
#include <cstring>

#include "NetCore/protocols/WireText.h"

namespace qv {

namespace {

constexpr std::size_t minimumLength = 38;       // through the CID
constexpr std::size_t rootVectorOffset = 18;
constexpr std::size_t cidOffset = 22;
constexpr std::size_t framingVectorOffset = 40;
constexpr std::size_t sourceNameOffset = 44;
constexpr std::size_t sourceNameSize = 64;
constexpr std::size_t dataHeaderLength = 126;   // through the DMX start code
constexpr std::size_t discoveryHeaderLength = 120;
constexpr std::size_t maxSlots = 512;

constexpr std::uint32_t rootVectorData = 4;
constexpr std::uint32_t rootVectorExtended = 8;
constexpr std::uint32_t framingVectorData = 2;
constexpr std::uint32_t framingVectorSync = 1;
constexpr std::uint32_t framingVectorDiscovery = 2;
constexpr std::uint32_t discoveryVectorList = 1;

std::string cidText(std::span<const std::uint8_t> d) {
    return wiretext::hexBytes(d.subspan(cidOffset, 16), "", false);
}

// The name field up to its first zero byte; all 64 bytes when it has none.
std::string sourceName(std::span<const std::uint8_t> d) {
    const auto field = d.subspan(sourceNameOffset, sourceNameSize);
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return wiretext::decodeUTF8(field.first(static_cast<std::size_t>(end - field.begin())));
}

std::optional<SACN::Packet> parseData(std::span<const std::uint8_t> d) {
    if (d.size() < dataHeaderLength || wiretext::be32(&d[framingVectorOffset]) != framingVectorData)
        return std::nullopt;
    SACN::DataPacket p;
    p.cid = cidText(d);
    p.sourceName = sourceName(d);
    p.priority = d[108];
    p.syncUniverse = wiretext::be16(&d[109]);
    p.sequence = d[111];
    p.previewData = (d[112] & 0x80) != 0;
    p.terminated = (d[112] & 0x40) != 0;
    p.universe = wiretext::be16(&d[113]);
    p.startCode = d[125];
    const int count = wiretext::be16(&d[123]);
    p.slots = count == 0 ? 0 : count - 1;
    // The declared count only limits the copy; what is copied never goes past the datagram.
    const std::size_t available = d.size() - dataHeaderLength;
    const std::size_t take = std::min({static_cast<std::size_t>(p.slots), maxSlots, available});
    p.values.assign(d.begin() + dataHeaderLength, d.begin() + static_cast<std::ptrdiff_t>(dataHeaderLength + take));
    return p;
}

std::optional<SACN::Packet> parseExtended(std::span<const std::uint8_t> d) {
    if (d.size() < framingVectorOffset + 4) return std::nullopt;
    const std::uint32_t framing = wiretext::be32(&d[framingVectorOffset]);
    if (framing == framingVectorSync) return SACN::Sync{};
    if (framing != framingVectorDiscovery) return std::nullopt;
    if (d.size() < discoveryHeaderLength || wiretext::be32(&d[114]) != discoveryVectorList) return std::nullopt;
    SACN::Discovery p;
    p.cid = cidText(d);
    p.sourceName = sourceName(d);
    p.page = d[118];
    p.lastPage = d[119];
    const std::size_t pairs = (d.size() - discoveryHeaderLength) / 2;
    p.universes.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) p.universes.push_back(wiretext::be16(&d[discoveryHeaderLength + 2 * i]));
    return p;
}

}  // namespace

std::optional<SACN::Packet> SACN::parse(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < minimumLength) return std::nullopt;
    if (std::memcmp(datagram.data() + 4, acnID.data(), acnID.size()) != 0) return std::nullopt;
    switch (wiretext::be32(&datagram[rootVectorOffset])) {
        case rootVectorData: return parseData(datagram);
        case rootVectorExtended: return parseExtended(datagram);
        default: return std::nullopt;
    }
}

std::string SACN::multicastGroup(int universe) {
    const auto u = static_cast<unsigned>(universe);
    return "239.255." + std::to_string((u >> 8) & 0xFF) + "." + std::to_string(u & 0xFF);
}

}  // namespace qv
