#pragma once
// Writes the hand-built frames as classic pcap (24-byte global header, 16-byte record heads) or
// pcapng (section header, one interface description, enhanced packet blocks), little-endian.
// The capture fixtures are made with these; the component itself never writes capture files.
#include "netcore/capture/CaptureFrames.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::capturetest {

inline void le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void le32(Bytes& b, std::uint32_t v) {
    le16(b, static_cast<std::uint16_t>(v));
    le16(b, static_cast<std::uint16_t>(v >> 16));
}

constexpr std::uint32_t fixtureSnapLength = 65535;
constexpr std::uint64_t firstStampMicros = 1718013600ull * 1000000;  // frames 100 ms apart

inline std::uint32_t wireLength(const Sample& s) {
    return s.wireLength != 0 ? s.wireLength : static_cast<std::uint32_t>(s.frame.size());
}

inline Bytes pcapFile(std::int32_t linkType, const std::vector<Sample>& samples) {
    Bytes b;
    le32(b, 0xA1B2C3D4);  // microsecond time stamps
    le16(b, 2);
    le16(b, 4);
    le32(b, 0);  // time zone
    le32(b, 0);  // accuracy
    le32(b, fixtureSnapLength);
    le32(b, static_cast<std::uint32_t>(linkType));
    std::uint64_t stamp = firstStampMicros;
    for (const auto& s : samples) {
        le32(b, static_cast<std::uint32_t>(stamp / 1000000));
        le32(b, static_cast<std::uint32_t>(stamp % 1000000));
        le32(b, static_cast<std::uint32_t>(s.frame.size()));
        le32(b, wireLength(s));
        b.insert(b.end(), s.frame.begin(), s.frame.end());
        stamp += 100000;
    }
    return b;
}

inline Bytes pcapngFile(std::int32_t linkType, const std::vector<Sample>& samples) {
    Bytes b;
    // Section header block: no options, section length unknown.
    le32(b, 0x0A0D0D0A);
    le32(b, 28);
    le32(b, 0x1A2B3C4D);
    le16(b, 1);
    le16(b, 0);
    le32(b, 0xFFFFFFFF);
    le32(b, 0xFFFFFFFF);
    le32(b, 28);
    // Interface description block: microsecond resolution by default.
    le32(b, 1);
    le32(b, 20);
    le16(b, static_cast<std::uint16_t>(linkType));
    le16(b, 0);
    le32(b, fixtureSnapLength);
    le32(b, 20);
    std::uint64_t stamp = firstStampMicros;
    for (const auto& s : samples) {
        const std::size_t padded = (s.frame.size() + 3) & ~std::size_t{3};
        const auto length = static_cast<std::uint32_t>(32 + padded);
        le32(b, 6);
        le32(b, length);
        le32(b, 0);  // interface 0
        le32(b, static_cast<std::uint32_t>(stamp >> 32));
        le32(b, static_cast<std::uint32_t>(stamp));
        le32(b, static_cast<std::uint32_t>(s.frame.size()));
        le32(b, wireLength(s));
        b.insert(b.end(), s.frame.begin(), s.frame.end());
        b.resize(b.size() + (padded - s.frame.size()), 0);
        le32(b, length);
        stamp += 100000;
    }
    return b;
}

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The committed capture fixtures: file name, link type, frames and file format.
struct CaptureFixture {
    std::string fileName;
    std::int32_t linkType;
    std::vector<Sample> samples;
    bool pcapng;

    Bytes bytes() const { return pcapng ? pcapngFile(linkType, samples) : pcapFile(linkType, samples); }
};

inline std::vector<CaptureFixture> captureFixtures() {
    return {
        {"show-network.pcap", linkEthernet, showNetworkSamples(), false},
        {"show-network.pcapng", linkEthernet, showNetworkSamples(), true},
        {"loopback.pcap", linkNull, loopbackSamples(), false},
    };
}

inline std::filesystem::path fixturePath(const std::string& fileName) {
    return std::filesystem::path(QV_FIXTURES_DIR) / "capture" / fileName;
}

}  // namespace qv::capturetest
