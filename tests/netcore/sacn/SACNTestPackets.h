#pragma once
// Hand-built E1.31 datagrams for the parser tests: complete packets with correct flags-and-length
// fields, which the tests then shorten, lengthen or alter byte by byte.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::sacntest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<std::uint16_t>(v));
}
inline std::uint16_t flagsAndLength(std::size_t layerLength) {
    return static_cast<std::uint16_t>(0x7000 | (layerLength & 0x0FFF));
}

// Root layer up to and including the CID; `total` is the whole datagram length.
inline Bytes rootLayer(std::size_t total, std::uint32_t rootVector, const std::uint8_t (&cid)[16]) {
    Bytes b(total, 0);
    put16(b, 0, 0x0010);
    const char id[] = "ASC-E1.17";
    for (std::size_t i = 0; i < 9; ++i) b[4 + i] = static_cast<std::uint8_t>(id[i]);
    put16(b, 16, flagsAndLength(total - 16));
    put32(b, 18, rootVector);
    for (std::size_t i = 0; i < 16; ++i) b[22 + i] = cid[i];
    return b;
}

inline constexpr std::uint8_t sampleCID[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                               0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

struct DataFields {
    std::string sourceName = "Testquelle";
    std::uint8_t priority = 100;
    std::uint16_t syncUniverse = 0;
    std::uint8_t sequence = 7;
    std::uint8_t options = 0;
    std::uint16_t universe = 1;
    std::uint8_t startCode = 0;
    Bytes slots = Bytes(512, 0);  // the declared count is slots + 1
};

inline Bytes dataPacket(const DataFields& f) {
    const std::size_t total = 126 + f.slots.size();
    Bytes b = rootLayer(total, 4, sampleCID);
    put16(b, 38, flagsAndLength(total - 38));
    put32(b, 40, 2);
    for (std::size_t i = 0; i < f.sourceName.size() && i < 64; ++i)
        b[44 + i] = static_cast<std::uint8_t>(f.sourceName[i]);
    b[108] = f.priority;
    put16(b, 109, f.syncUniverse);
    b[111] = f.sequence;
    b[112] = f.options;
    put16(b, 113, f.universe);
    put16(b, 115, flagsAndLength(total - 115));
    b[117] = 0x02;
    b[118] = 0xA1;
    put16(b, 119, 0);
    put16(b, 121, 1);
    put16(b, 123, static_cast<std::uint16_t>(f.slots.size() + 1));
    b[125] = f.startCode;
    for (std::size_t i = 0; i < f.slots.size(); ++i) b[126 + i] = f.slots[i];
    return b;
}

inline Bytes discoveryPacket(const std::string& sourceName, std::uint8_t page, std::uint8_t lastPage,
                             const std::vector<std::uint16_t>& universes) {
    const std::size_t total = 120 + 2 * universes.size();
    Bytes b = rootLayer(total, 8, sampleCID);
    put16(b, 38, flagsAndLength(total - 38));
    put32(b, 40, 2);
    for (std::size_t i = 0; i < sourceName.size() && i < 64; ++i)
        b[44 + i] = static_cast<std::uint8_t>(sourceName[i]);
    put16(b, 112, flagsAndLength(total - 112));
    put32(b, 114, 1);
    b[118] = page;
    b[119] = lastPage;
    for (std::size_t i = 0; i < universes.size(); ++i) put16(b, 120 + 2 * i, universes[i]);
    return b;
}

inline Bytes syncPacket(std::uint8_t sequence, std::uint16_t syncAddress) {
    Bytes b = rootLayer(49, 8, sampleCID);
    put16(b, 38, flagsAndLength(49 - 38));
    put32(b, 40, 1);
    b[44] = sequence;
    put16(b, 45, syncAddress);
    return b;
}

}  // namespace qv::sacntest
