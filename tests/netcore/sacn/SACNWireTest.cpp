// The sACN data packets the program sends, checked by an independent decoder: each built packet is
// wrapped in an Ethernet/IPv4/UDP frame to port 5568, written to a classic pcap file and decoded by
// tshark. Every packet must decode without a "Malformed" mark and show the fields that were set,
// and our own parser must read the same fields back.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/lighting/SACN.h"
#include "netcore/sacn/SACNTestPackets.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using sacntest::Bytes;

void be16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void le32(Bytes& b, std::uint32_t v) {
    le16(b, static_cast<std::uint16_t>(v));
    le16(b, static_cast<std::uint16_t>(v >> 16));
}

// Ethernet II to the group's multicast MAC, IPv4 10.0.0.1 -> 239.255.hi.lo, UDP 5568 -> 5568.
Bytes frame(const Bytes& payload, int universe) {
    const auto hi = static_cast<std::uint8_t>((universe >> 8) & 0xFF);
    const auto lo = static_cast<std::uint8_t>(universe & 0xFF);
    Bytes f{0x01, 0x00, 0x5E, 0x7F, hi, lo, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    be16(f, 0x0800);
    Bytes ip;
    ip.push_back(0x45);
    ip.push_back(0);
    be16(ip, static_cast<std::uint16_t>(20 + 8 + payload.size()));
    be16(ip, 1);
    be16(ip, 0);
    ip.push_back(64);
    ip.push_back(17);
    be16(ip, 0);
    ip.insert(ip.end(), {10, 0, 0, 1, 239, 255, hi, lo});
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    be16(ip, SACN::port);
    be16(ip, SACN::port);
    be16(ip, static_cast<std::uint16_t>(8 + payload.size()));
    be16(ip, 0);  // no UDP checksum
    ip.insert(ip.end(), payload.begin(), payload.end());
    f.insert(f.end(), ip.begin(), ip.end());
    return f;
}

Bytes pcapFile(const std::vector<Bytes>& frames) {
    Bytes b;
    le32(b, 0xA1B2C3D4);
    le16(b, 2);
    le16(b, 4);
    le32(b, 0);
    le32(b, 0);
    le32(b, 65535);
    le32(b, 1);  // Ethernet
    std::uint32_t second = 1718013600;
    for (const auto& f : frames) {
        le32(b, second++);
        le32(b, 0);
        le32(b, static_cast<std::uint32_t>(f.size()));
        le32(b, static_cast<std::uint32_t>(f.size()));
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

std::optional<fs::path> findTshark() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / "tshark";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// tshark -V of the file, bounded by `timeout`; the ACN heuristic is off by default.
std::string runTshark(const fs::path& tshark, const fs::path& file) {
    const std::string command = "timeout -k 5 60 '" + tshark.string() +
                                "' --enable-heuristic acn -o acn.dmx_enable:TRUE -o acn.dmx_display_zeros:TRUE"
                                " -V -r '" + file.string() + "' 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The -V output split per frame: frame sections begin with "Frame <n>:" at the line start.
std::vector<std::string> frameSections(const std::string& output) {
    std::vector<std::string> sections;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("Frame ")) sections.emplace_back();
        if (!sections.empty()) sections.back() += line + "\n";
    }
    return sections;
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// What tshark shows of the E1.31 layers of one frame.
struct Decoded {
    bool acn = false;
    bool malformed = false;
    std::map<std::string, std::string> fields;  // first occurrence of "<key>: <value>" in the ACN layers
    std::vector<int> levels;                    // the DMX data grid
};

Decoded decode(const std::string& section) {
    Decoded d;
    d.malformed = section.find("Malformed") != std::string::npos;
    const auto acn = section.find("\nArchitecture for Control Networks");
    if (acn == std::string::npos) return d;
    d.acn = true;
    std::istringstream in(section.substr(acn + 1));
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        // Grid rows "001-020: 00 01 ... | 0A ..." carry the levels in hexadecimal.
        if (t.size() > 8 && t[3] == '-' && t[7] == ':' && std::isdigit(static_cast<unsigned char>(t[0]))) {
            std::istringstream row(t.substr(8));
            std::string token;
            while (row >> token)
                if (token != "|") d.levels.push_back(std::stoi(token, nullptr, 16));
            continue;
        }
        // Bit lines ".1.. .... = Stream Terminated: True" are keyed by their name.
        if (const auto bits = t.find(" = "); bits != std::string::npos) t = t.substr(bits + 3);
        const auto colon = t.find(": ");
        if (colon == std::string::npos || t.starts_with("PDU:")) continue;
        d.fields.try_emplace(t.substr(0, colon), t.substr(colon + 2));
    }
    return d;
}

// The CID as tshark shows it: 8-4-4-4-12 lower-case hexadecimal digits.
std::string cidGuid(const std::string& hex32) {
    return hex32.substr(0, 8) + "-" + hex32.substr(8, 4) + "-" + hex32.substr(12, 4) + "-" + hex32.substr(16, 4) +
           "-" + hex32.substr(20);
}

struct BuiltCase {
    const char* what;
    int universe;
    std::uint8_t sequence;
    Bytes data;
    Bytes cid;
    std::string sourceName;
    std::uint8_t priority;
    bool terminated;
    // What must arrive.
    int wireUniverse;
    std::string wireName;
    std::string cidHex;
};

Bytes iota(std::size_t n, std::uint8_t first) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

std::vector<BuiltCase> builtCases() {
    const Bytes cid16 = iota(16, 0);
    std::vector<BuiltCase> cases;
    cases.push_back({"empty data, first universe", 1, 0, {}, cid16, "Testquelle", 100, false, 1, "Testquelle",
                     "000102030405060708090a0b0c0d0e0f"});
    cases.push_back({"full universe, terminated, German name", 63999, 255, iota(512, 7), cid16, "Bühne links", 200,
                     true, 63999, "Bühne links", "000102030405060708090a0b0c0d0e0f"});
    cases.push_back({"oversize data and CID, long name, universe above 16 bits", 0x1FFFF, 17, iota(600, 200),
                     iota(20, 0xA0), std::string(70, 'L'), 0, false, 0xFFFF, std::string(63, 'L'),
                     "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"});
    cases.push_back({"short CID, two-byte character at the cut", 7, 1, iota(100, 1), iota(8, 1),
                     std::string(62, 'a') + "ü", 255, false, 7, std::string(62, 'a'),
                     "01020304050607080000000000000000"});
    cases.push_back({"three-byte character at the cut", 2, 2, {}, cid16, std::string(61, 'b') + "€", 50, true, 2,
                     std::string(61, 'b'), "000102030405060708090a0b0c0d0e0f"});
    cases.push_back({"four-byte character at the cut", 3, 3, {}, cid16, std::string(60, 'c') + "\xF0\x9F\x92\xA1", 50,
                     false, 3, std::string(60, 'c'), "000102030405060708090a0b0c0d0e0f"});
    return cases;
}

class SACNWire : public testing::Test {
protected:
    void SetUp() override {
        tshark_ = findTshark();
        if (!tshark_) GTEST_SKIP() << "tshark is not installed (Debian package \"tshark\"); the wire check needs it";
        dir_ = fs::temp_directory_path() / ("qv-sacn-wire-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Decodes the payloads in one tshark run; one Decoded per payload.
    std::vector<Decoded> decodeAll(const std::vector<std::pair<Bytes, int>>& payloads) {
        std::vector<Bytes> frames;
        for (const auto& [payload, universe] : payloads) frames.push_back(frame(payload, universe));
        const fs::path file = dir_ / "sacn.pcap";
        const Bytes bytes = pcapFile(frames);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        const std::string output = runTshark(*tshark_, file);
        std::vector<Decoded> decoded;
        for (const auto& section : frameSections(output)) decoded.push_back(decode(section));
        if (decoded.size() != payloads.size()) ADD_FAILURE() << "tshark output:\n" << output;
        return decoded;
    }

    std::optional<fs::path> tshark_;
    fs::path dir_;
};

TEST_F(SACNWire, BuiltDataPacketsDecodeWithTheFieldsSet) {
    const auto cases = builtCases();
    std::vector<std::pair<Bytes, int>> payloads;
    for (const auto& c : cases)
        payloads.emplace_back(DMXPackets::sacn(c.universe, c.sequence, c.data, c.cid, c.sourceName, c.priority,
                                               c.terminated),
                              c.wireUniverse);
    const auto decoded = decodeAll(payloads);
    ASSERT_EQ(decoded.size(), cases.size());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& d = decoded[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(d.acn) << "tshark did not recognise the packet as E1.31";
        EXPECT_FALSE(d.malformed);
        auto field = [&](const std::string& key) {
            const auto it = d.fields.find(key);
            return it == d.fields.end() ? std::string("<missing>") : it->second;
        };
        EXPECT_EQ(field("CID"), cidGuid(c.cidHex));
        EXPECT_EQ(field("Source"), c.wireName);
        EXPECT_EQ(field("Priority"), std::to_string(c.priority));
        EXPECT_EQ(field("Seq No"), std::to_string(c.sequence));
        EXPECT_EQ(field("Universe"), std::to_string(c.wireUniverse));
        EXPECT_EQ(field("Stream Terminated"), c.terminated ? "True" : "False");
        EXPECT_EQ(field("Preview Data"), "False");
        EXPECT_EQ(field("Count"), "513");
        EXPECT_EQ(field("Start Code"), "0 (0x00)");
        Bytes expected = c.data;
        expected.resize(512, 0);
        EXPECT_EQ(d.levels, std::vector<int>(expected.begin(), expected.end()));

        // Our own parser reads the same packet the same way.
        const auto parsed = SACN::parse(payloads[i].first);
        ASSERT_TRUE(parsed && std::holds_alternative<SACN::DataPacket>(*parsed));
        const auto& p = std::get<SACN::DataPacket>(*parsed);
        EXPECT_EQ(p.cid, c.cidHex);
        EXPECT_EQ(p.sourceName, c.wireName);
        EXPECT_EQ(p.priority, c.priority);
        EXPECT_EQ(p.sequence, c.sequence);
        EXPECT_EQ(p.universe, c.wireUniverse);
        EXPECT_EQ(p.terminated, c.terminated);
        EXPECT_FALSE(p.previewData);
        EXPECT_EQ(p.slots, 512);
        EXPECT_EQ(p.values, expected);
    }
}

// The datagrams the parser tests are built from are real E1.31 as well, so those tests describe
// packets that exist on the wire.
TEST_F(SACNWire, TestVectorsAreWellFormed) {
    sacntest::DataFields f;
    f.sourceName = "Testquelle";
    f.options = 0x40;
    f.universe = 12;
    f.slots = iota(512, 3);
    const auto decoded = decodeAll({{sacntest::dataPacket(f), f.universe}});
    ASSERT_EQ(decoded.size(), 1u);
    ASSERT_TRUE(decoded[0].acn);
    EXPECT_FALSE(decoded[0].malformed);
    EXPECT_EQ(decoded[0].fields.at("Source"), "Testquelle");
    EXPECT_EQ(decoded[0].fields.at("Universe"), "12");
    EXPECT_EQ(decoded[0].levels, std::vector<int>(f.slots.begin(), f.slots.end()));
}

}  // namespace
}  // namespace qv
