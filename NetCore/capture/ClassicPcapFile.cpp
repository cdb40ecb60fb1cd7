#include "NetCore/capture/ClassicPcapFile.h"

#include <fstream>
#include <iterator>

namespace qv {
namespace {

constexpr std::size_t pcapFileHeaderSize = 24;
constexpr std::size_t pcapRecordHeaderSize = 16;

std::uint32_t pcapWord(const std::uint8_t* p, bool bigEndian) {
    if (bigEndian)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::string pcapDotted(const std::uint8_t* p) {
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." + std::to_string(p[3]);
}

}  // namespace

std::optional<ClassicPcapFile> ClassicPcapFile::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= pcapFileHeaderSize) return std::nullopt;
    ClassicPcapFile file;
    bool bigEndian = false;
    switch (pcapWord(bytes.data(), false)) {
        case 0xa1b2c3d4: break;
        case 0xa1b23c4d: file.nanoseconds = true; break;
        case 0xd4c3b2a1: bigEndian = true; break;
        case 0x4d3cb2a1: bigEndian = file.nanoseconds = true; break;
        default: return std::nullopt;  // pcapng, text, anything else
    }
    file.linkType = pcapWord(bytes.data() + 20, bigEndian);
    const double fractionUnit = file.nanoseconds ? 1e9 : 1e6;
    std::size_t at = pcapFileHeaderSize;
    while (bytes.size() - at >= pcapRecordHeaderSize) {
        const std::uint8_t* header = bytes.data() + at;
        const std::size_t length = pcapWord(header + 8, bigEndian);
        const std::size_t start = at + pcapRecordHeaderSize;
        if (length > bytes.size() - start) break;  // runs past the end: the records end here
        Record record;
        record.time = double(pcapWord(header, bigEndian)) + double(pcapWord(header + 4, bigEndian)) / fractionUnit;
        record.bytes = bytes.subspan(start, length);
        file.records.push_back(record);
        at = start + length;
    }
    return file;
}

std::optional<ClassicPcapFile::UDPDatagram> ClassicPcapFile::udp(const Record& record, std::uint32_t linkType) {
    const auto packet = record.bytes;
    std::size_t ip = 0;
    if (linkType == ethernet) {
        if (packet.size() < 14) return std::nullopt;
        ip = packet[12] == 0x81 ? 18 : 14;  // an 802.1Q tag moves the IP header by four bytes
    }
    if (packet.size() < ip || packet.size() - ip < 28) return std::nullopt;
    const std::uint8_t* h = packet.data() + ip;
    if ((h[0] >> 4) != 4 || h[9] != 17) return std::nullopt;
    const std::size_t headerLength = std::size_t(h[0] & 0x0f) * 4;
    if (headerLength < 20 || packet.size() - ip < headerLength + 8) return std::nullopt;
    const std::uint8_t* u = h + headerLength;
    UDPDatagram datagram;
    datagram.sourceIP = pcapDotted(h + 12);
    datagram.destinationIP = pcapDotted(h + 16);
    datagram.sourcePort = std::uint16_t(u[0] << 8 | u[1]);
    datagram.destinationPort = std::uint16_t(u[2] << 8 | u[3]);
    datagram.payload = packet.subspan(ip + headerLength + 8);
    return datagram;
}

std::optional<std::vector<std::uint8_t>> ClassicPcapFile::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace qv
