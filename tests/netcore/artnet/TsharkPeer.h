#pragma once
// Lets the packet analyser tshark check our packets: wraps UDP payloads in Ethernet/IPv4/UDP
// frames, writes them as a classic pcap file and runs tshark on it with a time-out.
#include "NetCore/interfaces/ProcessRunner.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv::artnettest {

using Bytes = std::vector<std::uint8_t>;

struct Datagram {
    Bytes payload;
    std::uint16_t port = 6454;
    bool multicast = false;  // to 239.255.0.1 (sACN), else broadcast 10.255.255.255
};

inline void be16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void le32(Bytes& b, std::uint32_t v) {
    le16(b, static_cast<std::uint16_t>(v));
    le16(b, static_cast<std::uint16_t>(v >> 16));
}

// Ethernet II, IPv4 (header checksum set) and UDP (checksum 0: not computed) around a payload.
inline Bytes udpFrame(const Datagram& d) {
    Bytes f;
    const Bytes dstMAC = d.multicast ? Bytes{0x01, 0x00, 0x5E, 0x7F, 0x00, 0x01} : Bytes(6, 0xFF);
    f.insert(f.end(), dstMAC.begin(), dstMAC.end());
    const Bytes srcMAC{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    f.insert(f.end(), srcMAC.begin(), srcMAC.end());
    be16(f, 0x0800);
    const std::size_t ip = f.size();
    f.push_back(0x45);
    f.push_back(0);
    be16(f, static_cast<std::uint16_t>(20 + 8 + d.payload.size()));
    be16(f, 1);       // identification
    be16(f, 0x4000);  // don't fragment
    f.push_back(64);  // TTL
    f.push_back(17);  // UDP
    be16(f, 0);       // checksum, below
    const Bytes src{10, 0, 0, 31};
    const Bytes dst = d.multicast ? Bytes{239, 255, 0, 1} : Bytes{10, 255, 255, 255};
    f.insert(f.end(), src.begin(), src.end());
    f.insert(f.end(), dst.begin(), dst.end());
    std::uint32_t sum = 0;
    for (std::size_t i = ip; i < ip + 20; i += 2) sum += (f[i] << 8) | f[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    f[ip + 10] = static_cast<std::uint8_t>(~sum >> 8);
    f[ip + 11] = static_cast<std::uint8_t>(~sum);
    be16(f, d.port);
    be16(f, d.port);
    be16(f, static_cast<std::uint16_t>(8 + d.payload.size()));
    be16(f, 0);
    f.insert(f.end(), d.payload.begin(), d.payload.end());
    return f;
}

// Classic pcap, microsecond stamps, link type Ethernet.
inline void writePcap(const std::filesystem::path& path, const std::vector<Datagram>& datagrams) {
    Bytes b;
    le32(b, 0xA1B2C3D4);
    le16(b, 2);
    le16(b, 4);
    le32(b, 0);
    le32(b, 0);
    le32(b, 65535);
    le32(b, 1);
    std::uint32_t second = 1718013600;
    for (const auto& d : datagrams) {
        const Bytes frame = udpFrame(d);
        le32(b, second++);
        le32(b, 0);
        le32(b, static_cast<std::uint32_t>(frame.size()));
        le32(b, static_cast<std::uint32_t>(frame.size()));
        b.insert(b.end(), frame.begin(), frame.end());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

// The full path of tshark, or nothing when it is not installed.
inline std::optional<std::string> tsharkPath() {
    std::vector<std::string> dirs{"/usr/bin", "/usr/local/bin"};
    if (const char* path = std::getenv("PATH")) {
        std::stringstream s(path);
        for (std::string dir; std::getline(s, dir, ':');)
            if (!dir.empty()) dirs.push_back(dir);
    }
    for (const auto& dir : dirs) {
        const auto candidate = std::filesystem::path(dir) / "tshark";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

// Options that make tshark dissect every packet kind we build: sACN is found heuristically on
// UDP 5568 only when this is switched on.
inline std::vector<std::string> dissectorOptions() {
    return {"-n", "--enable-heuristic", "acn", "-o", "acn.dmx_enable:TRUE"};
}

inline ProcessRunner::Result runTshark(const std::string& tshark, const std::filesystem::path& pcap,
                                       std::vector<std::string> extra) {
    std::vector<std::string> args{"-r", pcap.string()};
    for (auto& o : dissectorOptions()) args.push_back(std::move(o));
    for (auto& e : extra) args.push_back(std::move(e));
    return ProcessRunner::run(tshark, args, std::chrono::seconds(60));
}

// Output of `-T fields` with separator "|": per frame number, the value of each field.
using FieldTable = std::map<int, std::map<std::string, std::string>>;

inline FieldTable fieldTable(const std::string& output, const std::vector<std::string>& fields) {
    FieldTable table;
    std::stringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> values;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');) values.push_back(cell);
        if (values.empty()) continue;
        const int frame = std::atoi(values[0].c_str());
        for (std::size_t i = 0; i < fields.size(); ++i)
            table[frame][fields[i]] = i + 1 < values.size() ? values[i + 1] : std::string();
    }
    return table;
}

}  // namespace qv::artnettest
