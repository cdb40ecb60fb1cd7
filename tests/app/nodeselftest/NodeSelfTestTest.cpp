// The node packet self-test: its lines with the program's own readers, what a broken reader makes
// of them, and the program run with "--selftest-nodes".
#include "Quorvantis/selftests/NodeSelfTest.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qv {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> run(const NodeSelfTest::Codecs& codecs, const NodeSelfTest::Samples& samples,
                             bool* verdict = nullptr) {
    std::ostringstream out;
    const bool ok = NodeSelfTest::run(out, codecs, samples);
    if (verdict) *verdict = ok;
    return linesOf(out.str());
}

const std::vector<std::string> allPassing{
    "OK   BindIndex 2 → Ports 5–8 ([5, 6, 7, 8])",
    "OK   Universen 0:0:4–7",
    "OK   Port 6 mischt",
    "OK   Port 7 auf sACN",
    "OK   „Luminex LumiNode 12 RM“ → LumiNode 12",
    "OK   „LumiNode 4“ → LumiNode 4",
    "OK   „Swisson XND-8B“ → XND-8",
    "OK   „ELC dmXLAN Node8“ → dmXLAN Node 8",
    "OK   „MA 8Port Node“ → MA 8Port Node",
    "OK   „grandMA3 xPort Node“ → grandMA3 xPort Node",
    "OK   „DMXking eDMX4 PRO“ → eDMX4 PRO",
    "OK   „Welcome Node“ → nicht erkannt",
    "OK   „Floor“ → nicht erkannt",
    "OK   MA2: Name, Master, MAC, Maske (Oberbeleuchter-Main, 192.168.0.105, e4:4f:29:03:b1:6a, 255.255.255.0)",
    "OK   MA2: Session „Herbsttour_FOH“",
    "OK   MA3: 8Port 5 · Session full-size-2670 · NewShow_2026.09.23_13.07.31UTC · 2.5.1.0 · Node",
    "OK   MA3 im grandMA2-Modus: FOH grandMA2 · Session Local · Pult · 00:0a:3d:41:22:10 · 2.5.1.0",
    "OK   MA3 im grandMA2-Modus: PU1 · Session Local · Processing Unit · 00:0a:3d:52:07:8c · 2.5.1.0",
    "OK   MA3 im grandMA2-Modus: DC3-8 · Session Local · Node · 00:0a:3d:63:19:e1 · 2.5.1.0",
    "ALLES OK",
};

TEST(NodeSelfTest, AllChecksPassWithTheProgramsReaders) {
    std::ostringstream out;
    EXPECT_TRUE(NodeSelfTest::run(out));
    EXPECT_EQ(linesOf(out.str()), allPassing);
}

// The poll reply as a reader would see it that changes the ports before handing them on.
NodeSelfTest::Codecs withPorts(const std::function<void(std::vector<ArtNet::PortInfo>&)>& change) {
    NodeSelfTest::Codecs codecs;
    codecs.parseArtNet = [change](std::span<const std::uint8_t> d) -> std::optional<ArtNet::Packet> {
        auto p = ArtNet::parse(d);
        if (auto* r = p ? std::get_if<ArtNet::PollReply>(&*p) : nullptr) change(r->ports);
        return p;
    };
    return codecs;
}

TEST(NodeSelfTest, ABrokenArtNetReaderFailsItsLinesAndTheVerdict) {
    struct Case {
        const char* what;
        NodeSelfTest::Codecs codecs;
        std::vector<std::string> firstLines;
    };
    NodeSelfTest::Codecs unreadable;
    unreadable.parseArtNet = [](std::span<const std::uint8_t>) { return std::optional<ArtNet::Packet>(); };
    const Case cases[] = {
        {"Bind-Index übersehen",
         withPorts([](auto& ports) {
             for (std::size_t i = 0; i < ports.size(); ++i) ports[i].port = static_cast<int>(i) + 1;
         }),
         {"FEHL BindIndex 2 → Ports 5–8 ([1, 2, 3, 4])", "OK   Universen 0:0:4–7", "OK   Port 6 mischt",
          "OK   Port 7 auf sACN"}},
        {"nur zwei Ports", withPorts([](auto& ports) { ports.resize(2); }),
         {"FEHL BindIndex 2 → Ports 5–8 ([5, 6])", "FEHL Universen 0:0:4–7", "OK   Port 6 mischt",
          "FEHL Port 7 auf sACN"}},
        {"ein Port", withPorts([](auto& ports) { ports.resize(1); }),
         {"FEHL BindIndex 2 → Ports 5–8 ([5])", "FEHL Universen 0:0:4–7", "FEHL Port 6 mischt",
          "FEHL Port 7 auf sACN"}},
        {"Mischen am falschen Port", withPorts([](auto& ports) { ports[0].merging = true; }),
         {"OK   BindIndex 2 → Ports 5–8 ([5, 6, 7, 8])", "OK   Universen 0:0:4–7", "FEHL Port 6 mischt",
          "OK   Port 7 auf sACN"}},
        {"unlesbar", unreadable, {"FEHL ArtPollReply lesen"}},
    };
    for (const auto& c : cases) {
        bool verdict = true;
        const auto lines = run(c.codecs, NodeSelfTest::Samples::captured(), &verdict);
        EXPECT_FALSE(verdict) << c.what;
        ASSERT_GE(lines.size(), c.firstLines.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.firstLines.size()), c.firstLines) << c.what;
        // The rest of the run goes on unchanged.
        EXPECT_EQ(std::vector<std::string>(lines.end() - 16, lines.end() - 1),
                  std::vector<std::string>(allPassing.end() - 16, allPassing.end() - 1))
            << c.what;
        EXPECT_EQ(lines.back(), "FEHLER") << c.what;
    }
}

TEST(NodeSelfTest, UnreadableMANetSamples) {
    NodeSelfTest::Codecs codecs;
    codecs.parseAnnounce = [](std::span<const std::uint8_t>, MANet::Version) {
        return std::optional<MANet::Announce>();
    };
    bool verdict = true;
    const auto lines = run(codecs, NodeSelfTest::Samples::captured(), &verdict);
    EXPECT_FALSE(verdict);
    const std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "FEHL MA2 lange Meldung",
                        "FEHL MA2: Session „Herbsttour_FOH“",
                        "FEHL MA3 Ankündigung",
                        "FEHL MA3 im grandMA2-Modus: – · Session – · – · – · –",
                        "FEHL MA3 im grandMA2-Modus: – · Session – · – · – · –",
                        "FEHL MA3 im grandMA2-Modus: – · Session – · – · – · –",
                        "FEHLER",
                    }));
}

TEST(NodeSelfTest, AShortGrandMA2ModeSampleFailsEvenThoughItParses) {
    auto samples = NodeSelfTest::Samples::captured();
    samples.grandMA2Mode[1].resize(263);
    bool verdict = true;
    const auto lines = run(NodeSelfTest::Codecs{}, samples, &verdict);
    EXPECT_FALSE(verdict);
    EXPECT_EQ(lines[lines.size() - 3],
              "FEHL MA3 im grandMA2-Modus: PU1 · Session Local · Processing Unit · 00:0a:3d:52:07:8c · 2.5.1.0");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 5), "OK   ");
}

TEST(NodeSelfTest, HexText) {
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"", {}},
        {"00ff7A", {0x00, 0xFF, 0x7A}},
        {"E44f", {0xE4, 0x4F}},
        {"abc", {0xAB}},         // an odd last digit is left over
        {"12zz34", {0x12}},      // conversion stops at the first non-digit
    };
    for (const auto& [hex, bytes] : cases) EXPECT_EQ(NodeSelfTest::bytes(hex), bytes) << hex;
}

TEST(NodeSelfTest, ProgramRunsTheSuiteFromTheCommandLine) {
    const std::string program = std::string(QV_BINARY_DIR) + "/quorvantis";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " fehlt: Ziel quorvantis bauen";
    FILE* pipe = popen(("env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 " + program + " --selftest-nodes 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    const auto lines = linesOf(output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ALLES OK");
    for (const auto& line : lines) EXPECT_NE(line.rfind("FEHL ", 0), 0u) << line;
    // Every check line of the suite is there, in order.
    std::size_t at = 0;
    for (const auto& line : lines)
        if (at < allPassing.size() && line == allPassing[at]) ++at;
    EXPECT_EQ(at, allPassing.size()) << output;
}

}  // namespace
}  // namespace qv
