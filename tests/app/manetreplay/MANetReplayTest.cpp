// The MA-Net capture replay: the watch list, refused files, DMX changes of watched channels, and
// the real program replaying a tcpdump capture of the MA-Net simulator, also as raw IPv4 (editcap)
// and as a VLAN-tagged copy.
#include "NetCore/lighting/MANet.h"
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/selftests/MANetPcapSelfTest.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

void replayPut32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t replayGet32(const Bytes& in, std::size_t at) {
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}

// A raw-IPv4 capture file (link type 101) of the given UDP datagrams.
struct RawCapture {
    Bytes bytes = [] {
        Bytes b;
        for (std::uint32_t v : {0xa1b2c3d4u, 0x00040002u, 0u, 0u, 65535u, 101u}) replayPut32(b, v);
        return b;
    }();
    void add(double time, std::array<std::uint8_t, 4> from, std::array<std::uint8_t, 4> to, std::uint16_t port,
             const Bytes& payload) {
        Bytes ip{0x45, 0, 0, 0, 0, 0, 0, 0, 64, 17, 0, 0};
        ip.insert(ip.end(), from.begin(), from.end());
        ip.insert(ip.end(), to.begin(), to.end());
        ip.insert(ip.end(), {0x17, 0x70, std::uint8_t(port >> 8), std::uint8_t(port), 0, 0, 0, 0});
        ip.insert(ip.end(), payload.begin(), payload.end());
        replayPut32(bytes, std::uint32_t(time));
        replayPut32(bytes, std::uint32_t((time - std::uint32_t(time)) * 1e6 + 0.5));
        replayPut32(bytes, std::uint32_t(ip.size()));
        replayPut32(bytes, std::uint32_t(ip.size()));
        bytes.insert(bytes.end(), ip.begin(), ip.end());
    }
};

// An MA-Net2 DMX datagram with levels for channels 1 and 3 of the first universe of bank 0.
Bytes dmxLevels(std::uint8_t channel1, std::uint8_t channel3) {
    Bytes b(60, 0);
    b[7] = 0x08;
    b[56] = 1;
    const Bytes tree{0x01, 0x01, 0x01, 0x05, channel1, channel3};
    b.push_back(std::uint8_t(tree.size()));
    b.push_back(0);
    b.insert(b.end(), tree.begin(), tree.end());
    return b;
}

std::filesystem::path replayTempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("qv-replay-" + std::to_string(::getpid()) + "-" + name);
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string replayOf(const Bytes& capture, const std::string& watchText = "") {
    const auto path = replayTempFile("capture.pcap");
    writeBytes(path, capture);
    std::ostringstream out;
    MANetPcapSelfTest::run(path.string(), MANetPcapSelfTest::parseWatch(watchText, out), out);
    std::filesystem::remove(path);
    return out.str();
}

TEST(MANetReplay, WatchListKeepsPairsAndRefusesChannelsOutsideTheUniverse) {
    struct Case {
        const char* text;
        std::vector<MANetPcapSelfTest::Watch> watched;
        std::string printed;
    };
    const Case cases[] = {
        {"1.5,1.6,64.512", {{1, 5}, {1, 6}, {64, 512}}, ""},
        {"", {}, ""},
        {"1..5,x.2,1.2.3,7,2.x.9", {{1, 5}, {2, 9}}, ""},
        {"1.0,1.513,2.512", {{2, 512}}, "FEHL --watch 1.0: Kanal 0 liegt nicht in 1–512\n"
                                         "FEHL --watch 1.513: Kanal 513 liegt nicht in 1–512\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(MANetPcapSelfTest::parseWatch(c.text, out), c.watched) << c.text;
        EXPECT_EQ(out.str(), c.printed) << c.text;
    }
}

TEST(MANetReplay, FilesThatAreNoClassicCaptureAreNotRead) {
    Bytes headerOnly = RawCapture{}.bytes;
    Bytes pcapng{0x0a, 0x0d, 0x0d, 0x0a, 0x1c, 0, 0, 0, 0x4d, 0x3c, 0x2b, 0x1a};
    pcapng.resize(80, 0);
    for (const Bytes& file : {headerOnly, pcapng, Bytes{}}) EXPECT_EQ(replayOf(file), "FEHL Datei nicht lesbar\n");
    std::ostringstream out;
    MANetPcapSelfTest::run(replayTempFile("missing").string(), {}, out);
    EXPECT_EQ(out.str(), "FEHL Datei nicht lesbar\n");
}

TEST(MANetReplay, WatchedChannelsPrintEveryChangeFromTheFirstDatagram) {
    const auto decoded = MANet::ma2DMX(dmxLevels(10, 32));
    ASSERT_TRUE(decoded && decoded->size() == 1);
    const int universe = decoded->front().universe;
    const std::string u = std::to_string(universe);

    RawCapture capture;
    capture.add(99.0, {10, 0, 0, 1}, {10, 0, 0, 2}, 53, {1, 2, 3});  // any UDP datagram starts the clock
    capture.add(100.0, {10, 0, 0, 10}, {236, 4, 0, 4}, 29999, dmxLevels(10, 32));
    capture.add(100.5, {10, 0, 0, 10}, {236, 4, 0, 4}, 29999, dmxLevels(20, 32));
    capture.add(101.25, {10, 0, 0, 9}, {236, 4, 0, 5}, 29999, dmxLevels(20, 32));
    Bytes unreadable(63, 0);
    capture.add(101.5, {10, 0, 0, 9}, {236, 4, 0, 5}, 29999, unreadable);
    capture.add(101.5, {10, 0, 0, 9}, {236, 4, 0, 9}, 29999, dmxLevels(99, 99));  // no data group: not decoded

    const std::string report = replayOf(capture.bytes, u + ".1," + u + ".3");
    const std::string expected = "   1.00 s  10.0.0.10 " + u + ".1 = 10\n"
                                 "   1.00 s  10.0.0.10 " + u + ".3 = 32\n"
                                 "   1.50 s  10.0.0.10 " + u + ".1 = 20\n"
                                 "   2.25 s  10.0.0.9 " + u + ".1 = 20\n"
                                 "   2.25 s  10.0.0.9 " + u + ".3 = 32\n"
                                 "Ohne Session: keine\n";
    EXPECT_EQ(report.substr(0, expected.size()), expected) << report;
    EXPECT_NE(report.find("MA-Net2-DMX: 3 Pakete gelesen, 1 nicht lesbar · 10.0.0.9: 1 Univ., 10.0.0.10: 1 Univ.\n"),
              std::string::npos)
        << report;
}

// A program run in the background, ended by the test (tcpdump).
class Background {
public:
    explicit Background(const std::vector<std::string>& args, const std::filesystem::path& log) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ~Background() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        int status = 0;
        qvtest::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 5000ms) || (::kill(pid_, SIGKILL), ::waitpid(pid_, &status, 0));
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same capture with an 802.1Q tag in every Ethernet frame.
Bytes vlanTagged(const Bytes& ethernetCapture) {
    Bytes out(ethernetCapture.begin(), ethernetCapture.begin() + 24);
    for (std::size_t at = 24; at + 16 <= ethernetCapture.size();) {
        const std::uint32_t length = replayGet32(ethernetCapture, at + 8);
        if (at + 16 + length > ethernetCapture.size()) break;
        Bytes frame(ethernetCapture.begin() + std::ptrdiff_t(at + 16), ethernetCapture.begin() + std::ptrdiff_t(at + 16 + length));
        if (frame.size() >= 14) frame.insert(frame.begin() + 12, {0x81, 0x00, 0x00, 0x07});
        out.insert(out.end(), ethernetCapture.begin() + std::ptrdiff_t(at), ethernetCapture.begin() + std::ptrdiff_t(at + 8));
        replayPut32(out, std::uint32_t(frame.size()));
        replayPut32(out, replayGet32(ethernetCapture, at + 12) + 4);
        out.insert(out.end(), frame.begin(), frame.end());
        at += 16 + length;
    }
    return out;
}

std::string programReplay(const std::filesystem::path& capture) {
    qvtest::ProgramHome home;
    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"},
                                   {"--selftest-manet", capture.string()});
    const auto status = program.terminate(0, 60s);  // signal 0: only waits for the end
    EXPECT_EQ(status, std::optional<int>(0)) << program.output();
    return program.output();
}

TEST(MANetReplay, ProgramReplaysATcpdumpCaptureOfTheSimulatorInEveryFraming) {
    if (::geteuid() != 0 || std::system("command -v tcpdump >/dev/null && command -v editcap >/dev/null") != 0)
        GTEST_SKIP() << "tcpdump (root) and editcap are needed to record the simulator";
    const auto ethernet = replayTempFile("sim-ethernet.pcap");
    const auto raw = replayTempFile("sim-raw.pcap");
    const auto tagged = replayTempFile("sim-vlan.pcap");
    const auto log = replayTempFile("tcpdump.log");
    {
        Background tcpdump({"tcpdump", "-i", "lo", "-U", "-n", "-w", ethernet.string(), "udp and (port 29998 or port 30020)"},
                           log);
        ASSERT_TRUE(qvtest::waitFor([&] { return fileText(log).find("listening on") != std::string::npos; }, 10000ms))
            << fileText(log);
        MASimulator simulator;
        simulator.run();
        // Two rounds of announcements: every station is heard at least once.
        qvtest::waitFor([&] { return std::filesystem::exists(ethernet) && std::filesystem::file_size(ethernet) > 8000; },
                        3000ms);
        std::this_thread::sleep_for(1200ms);
        simulator.stop();
        tcpdump.stop();
    }
    ASSERT_EQ(std::system(("editcap -F pcap -C 14 -T rawip " + ethernet.string() + " " + raw.string()).c_str()), 0);
    writeBytes(tagged, vlanTagged(fileBytes(ethernet)));

    const std::string report = programReplay(ethernet);
    for (const auto& station : MASimulator::stations()) {
        EXPECT_NE(report.find(station.ip), std::string::npos) << station.ip << "\n" << report;
        // The station list shows names in 18 characters.
        EXPECT_NE(report.find(station.name.substr(0, 18)), std::string::npos) << station.name << "\n" << report;
    }
    EXPECT_NE(report.find("Session „"), std::string::npos) << report;
    EXPECT_EQ(report.find("FEHL"), std::string::npos) << report;
    EXPECT_EQ(programReplay(raw), report);
    EXPECT_EQ(programReplay(tagged), report);
    for (const auto& path : {ethernet, raw, tagged, log}) std::filesystem::remove(path);
}

}  // namespace
}  // namespace qv
