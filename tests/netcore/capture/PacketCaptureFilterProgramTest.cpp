// The classic BPF program for packet sockets, run with libpcap's own interpreter on hand-built
// frames: it must accept and reject what the capture filter does, tagged or not.
#include "netcore/capture/CaptureFrames.h"

#include <gtest/gtest.h>

#include <pcap/pcap.h>

#include <algorithm>
#include <memory>
#include <set>

namespace qv {
namespace {

using namespace capturetest;

std::vector<bpf_insn> toBpf(const std::vector<PacketCapture::BpfInstruction>& program) {
    std::vector<bpf_insn> out;
    for (const auto& i : program) out.push_back(bpf_insn{i.code, i.jt, i.jf, i.k});
    return out;
}

// Runs the program on an exactly sized copy of the frame; true when it keeps the frame.
bool accepts(const std::vector<bpf_insn>& program, const Bytes& frame) {
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[frame.size() + 1]);
    std::copy(frame.begin(), frame.end(), copy.get());
    const auto n = static_cast<u_int>(frame.size());
    return bpf_filter(program.data(), copy.get(), n, n) != 0;
}

// The libpcap capture filter, compiled for Ethernet.
class CompiledCaptureFilter {
public:
    CompiledCaptureFilter() : dead_(pcap_open_dead(DLT_EN10MB, 1600)) {
        compiled_ = pcap_compile(dead_, &program_, PacketCapture::filterExpression, 1, PCAP_NETMASK_UNKNOWN) == 0;
    }
    ~CompiledCaptureFilter() {
        if (compiled_) pcap_freecode(&program_);
        pcap_close(dead_);
    }
    bool compiled() const { return compiled_; }
    bool accepts(const Bytes& frame) const {
        pcap_pkthdr header{};
        header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
        return pcap_offline_filter(&program_, &header, frame.data()) != 0;
    }

private:
    pcap_t* dead_;
    bpf_program program_{};
    bool compiled_ = false;
};

TEST(PacketCaptureFilterProgram, IsAWellFormedProgramOfTheKnownOpcodes) {
    const auto program = PacketCapture::filterProgram();
    ASSERT_EQ(program.size(), 47u);
    const auto bpf = toBpf(program);
    EXPECT_NE(bpf_validate(bpf.data(), static_cast<int>(bpf.size())), 0);

    const std::set<std::uint16_t> known{0x28, 0x30, 0xB1, 0x48, 0x15, 0x45, 0x06};
    for (std::size_t i = 0; i < program.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& in = program[i];
        EXPECT_TRUE(known.count(in.code));
        if (in.code == 0x15 || in.code == 0x45) {
            EXPECT_LT(i + 1 + in.jt, program.size());
            EXPECT_LT(i + 1 + in.jf, program.size());
        } else {
            EXPECT_EQ(in.jt, 0);
            EXPECT_EQ(in.jf, 0);
        }
    }
    EXPECT_EQ(program.back(), (PacketCapture::BpfInstruction{0x06, 0, 0, 0}));
    EXPECT_EQ(program[45], (PacketCapture::BpfInstruction{0x06, 0, 0, 262144}));
    EXPECT_EQ(program[0], (PacketCapture::BpfInstruction{0x28, 0, 0, 12}));
    EXPECT_EQ(program[1], (PacketCapture::BpfInstruction{0x15, 21, 0, 0x8100}));
    EXPECT_EQ(program[23], (PacketCapture::BpfInstruction{0x28, 0, 0, 16}));
    // Both IP parts are the same but for their base.
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        const auto& a = program[2 + i];
        const auto& b = program[24 + i];
        EXPECT_EQ(a.code, b.code);
        const bool load = a.code == 0x30 || a.code == 0x28 || a.code == 0x48 || a.code == 0xB1;
        EXPECT_EQ(b.k, load ? a.k + 4 : a.k);
        // Jumps to the shared returns differ by the 22 instructions between the two parts.
        if (a.code == 0x15 || a.code == 0x45) {
            EXPECT_EQ(a.jt == 0 ? 0 : a.jt - 22, b.jt);
            EXPECT_EQ(a.jf == 0 ? 0 : a.jf - 22, b.jf);
        }
    }
}

struct FilterCase {
    std::string name;
    Bytes ipOrArp;           // the layer above Ethernet
    std::uint16_t etherType;
    bool accepted;
};

IPv4Options fragmented(std::uint16_t flagsAndOffset) {
    IPv4Options o;
    o.fragment = flagsAndOffset;
    return o;
}

std::vector<FilterCase> filterCases() {
    const auto a = ip(10, 0, 0, 47);
    const auto b = ip(10, 0, 0, 1);
    const Bytes data{1, 2, 3, 4};
    std::vector<FilterCase> cases{
        {"arp", arp(1, nodeMac, a, Mac{}, b), 0x0806, true},
        {"igmp", ipv4(2, a, ip(239, 255, 0, 1), igmp(0x16, 0, ip(239, 255, 0, 1))), 0x0800, true},
        {"tcp to 6454", ipv4(6, a, b, tcp(40000, 6454)), 0x0800, false},
        {"icmp", ipv4(1, a, b, Bytes{8, 0, 0, 0, 0, 1, 0, 1}), 0x0800, false},
        {"udp 9999", ipv4(17, a, b, udp(40000, 9999, data)), 0x0800, false},
        {"udp 6455", ipv4(17, a, b, udp(6455, 6453, data)), 0x0800, false},
        {"ipv6 udp 123", ipv6Udp(40000, 123, data), 0x86DD, false},
        {"lldp", Bytes{0x02, 0x07, 0x04, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}, 0x88CC, false},
        {"first fragment to 6454", ipv4(17, a, b, udp(40000, 6454, data), fragmented(0x2000)), 0x0800, true},
        {"later fragment with 6454 in its data", ipv4(17, a, b, udp(6454, 6454, data), fragmented(0x2001)),
         0x0800, false},
        {"last fragment", ipv4(17, a, b, udp(6454, 6454, data), fragmented(0x00B9)), 0x0800, false},
        {"don't fragment set", ipv4(17, a, b, udp(40000, 123, data), fragmented(0x4000)), 0x0800, true},
        {"ip options before the ports", ipv4(17, a, b, udp(40000, 5568, data), IPv4Options{0, 64, Bytes(8, 1)}),
         0x0800, true},
        {"ports hidden behind options", ipv4(17, a, b, udp(40000, 9999, Bytes{0x17, 0x36, 0x17, 0x36}),
                                             IPv4Options{0, 64, Bytes{0x19, 0x36, 0x19, 0x36}}),
         0x0800, false},
    };
    for (std::uint16_t port : {6454, 5568, 67, 68, 123}) {
        cases.push_back({"udp source " + std::to_string(port), ipv4(17, a, b, udp(port, 40000, data)), 0x0800, true});
        cases.push_back({"udp destination " + std::to_string(port), ipv4(17, a, b, udp(40000, port, data)), 0x0800, true});
    }
    return cases;
}

TEST(PacketCaptureFilterProgram, AcceptsWhatTheCaptureFilterAcceptsTaggedOrNot) {
    const auto program = toBpf(PacketCapture::filterProgram());
    const CompiledCaptureFilter captureFilter;
    ASSERT_TRUE(captureFilter.compiled());
    for (const auto& c : filterCases()) {
        SCOPED_TRACE(c.name);
        const Bytes untagged = ethernet(broadcastMac, nodeMac, c.etherType, c.ipOrArp);
        const Bytes tagged = ethernet(broadcastMac, nodeMac, c.etherType, c.ipOrArp, std::uint16_t{0x2014});
        EXPECT_EQ(accepts(program, untagged), c.accepted);
        EXPECT_EQ(accepts(program, tagged), c.accepted);
        // IPv6 is the one deliberate difference: libpcap's "udp port" also matches UDP over IPv6.
        if (c.etherType != 0x86DD) {
            EXPECT_EQ(captureFilter.accepts(untagged), c.accepted);
        }
    }
}

TEST(PacketCaptureFilterProgram, AgreesWithTheCaptureFilterOnTheShowNetworkFrames) {
    const auto program = toBpf(PacketCapture::filterProgram());
    const CompiledCaptureFilter captureFilter;
    ASSERT_TRUE(captureFilter.compiled());
    for (const auto& s : showNetworkSamples()) {
        SCOPED_TRACE(s.name);
        const bool ipv6 = s.frame.size() >= 14 && s.frame[12] == 0x86 && s.frame[13] == 0xDD;
        const bool tagged = s.frame.size() >= 14 && s.frame[12] == 0x81 && s.frame[13] == 0x00;
        // The sample table states the libpcap filter's verdict (tagged frames it does not see).
        EXPECT_EQ(captureFilter.accepts(s.frame), s.passesCaptureFilter);
        if (ipv6) {
            EXPECT_FALSE(accepts(program, s.frame));
        } else if (!tagged) {
            EXPECT_EQ(accepts(program, s.frame), s.passesCaptureFilter);
        }
    }
}

TEST(PacketCaptureFilterProgram, RejectsFramesTooShortForItsLoads) {
    const auto program = toBpf(PacketCapture::filterProgram());
    const Bytes full = ethernet(broadcastMac, nodeMac, 0x0800,
                                ipv4(17, ip(10, 0, 0, 47), ip(10, 0, 0, 1), udp(40000, 123, Bytes{1})));
    const Bytes tagged = ethernet(broadcastMac, nodeMac, 0x0800,
                                  ipv4(17, ip(10, 0, 0, 47), ip(10, 0, 0, 1), udp(40000, 123, Bytes{1})),
                                  std::uint16_t{20});
    ASSERT_TRUE(accepts(program, full));
    ASSERT_TRUE(accepts(program, tagged));
    // Cut before the destination port has been read: every load past the end rejects.
    for (std::size_t n = 0; n < 14 + 20 + 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(accepts(program, Bytes(full.begin(), full.begin() + n)));
        EXPECT_FALSE(accepts(program, Bytes(tagged.begin(), tagged.begin() + n + 4)));
    }
}

}  // namespace
}  // namespace qv
