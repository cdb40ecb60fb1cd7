#include "NetCore/lighting/DMXPackets.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/PacketText.h"
#include "NetCore/lighting/SACN.h"

#include <algorithm>

namespace qv {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t artDmxHeader = 18;
constexpr std::size_t sacnHeader = 126;

void put16(Bytes& b, std::size_t at, std::uint16_t value) {
    b[at] = static_cast<std::uint8_t>(value >> 8);
    b[at + 1] = static_cast<std::uint8_t>(value);
}

void put32(Bytes& b, std::size_t at, std::uint32_t value) {
    put16(b, at, static_cast<std::uint16_t>(value >> 16));
    put16(b, at + 2, static_cast<std::uint16_t>(value));
}

// Flags 0x7 in the top four bits and the length of the layer from `at` to the end.
void putFlagsAndLength(Bytes& b, std::size_t at) {
    put16(b, at, static_cast<std::uint16_t>(0x7000 | (b.size() - at)));
}

void putLevels(Bytes& b, std::size_t at, std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), DMXPackets::slots);
    std::copy_n(data.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::vector<std::uint8_t> DMXPackets::artDmx(int universe, std::uint8_t sequence, std::span<const std::uint8_t> data) {
    Bytes b(artDmxHeader + slots, 0);
    std::copy(ArtNet::header.begin(), ArtNet::header.end(), b.begin());
    b[8] = 0x00;  // OpDmx 0x5000, low byte first
    b[9] = 0x50;
    b[10] = 0x00;  // protocol version 14
    b[11] = 0x0E;
    b[12] = sequence;
    b[13] = 0;  // physical port
    b[14] = static_cast<std::uint8_t>(universe & 0xFF);
    b[15] = static_cast<std::uint8_t>((universe >> 8) & 0x7F);
    put16(b, 16, static_cast<std::uint16_t>(slots));
    putLevels(b, artDmxHeader, data);
    return b;
}

std::vector<std::uint8_t> DMXPackets::sacn(int universe, std::uint8_t sequence, std::span<const std::uint8_t> data,
                                           std::span<const std::uint8_t> cid, std::string_view sourceName,
                                           std::uint8_t priority, bool terminated) {
    Bytes b(sacnHeader + slots, 0);
    // Root layer
    put16(b, 0, 0x0010);  // preamble size
    put16(b, 2, 0x0000);  // post-amble size
    std::copy(SACN::acnID.begin(), SACN::acnID.end(), b.begin() + 4);
    putFlagsAndLength(b, 16);
    put32(b, 18, 0x00000004);  // data
    std::copy_n(cid.begin(), std::min<std::size_t>(cid.size(), 16), b.begin() + 22);
    // Framing layer
    putFlagsAndLength(b, 38);
    put32(b, 40, 0x00000002);  // DMX data packet
    packettext::writeName(std::span<std::uint8_t>(b).subspan(44, 64), sourceName);
    b[108] = priority;
    put16(b, 109, 0);  // no synchronization
    b[111] = sequence;
    b[112] = terminated ? 0x40 : 0x00;
    put16(b, 113, static_cast<std::uint16_t>(universe));
    // DMP layer
    putFlagsAndLength(b, 115);
    b[117] = 0x02;  // set property
    b[118] = 0xA1;  // address and data type
    put16(b, 119, 0x0000);  // first property address
    put16(b, 121, 0x0001);  // address increment
    put16(b, 123, static_cast<std::uint16_t>(slots + 1));  // start code and slots
    b[125] = 0x00;  // DMX start code
    putLevels(b, sacnHeader, data);
    return b;
}

}  // namespace qv
