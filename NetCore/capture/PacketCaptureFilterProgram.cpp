// The classic BPF program of a packet-socket capture: the kernel keeps out everything the
// libpcap capture filter would keep out, for untagged frames and for frames with one 802.1Q tag.
#include "NetCore/capture/PacketCapture.h"

#include <array>

namespace qv {

namespace {

// Classic BPF opcodes.
constexpr std::uint16_t ldhAbs = 0x28;   // A <- half-word at k
constexpr std::uint16_t ldbAbs = 0x30;   // A <- byte at k
constexpr std::uint16_t ldxMsh = 0xB1;   // X <- 4 * (byte at k & 0x0F)
constexpr std::uint16_t ldhInd = 0x48;   // A <- half-word at X + k
constexpr std::uint16_t jeq = 0x15;      // jump if A == k
constexpr std::uint16_t jset = 0x45;     // jump if A & k
constexpr std::uint16_t ret = 0x06;      // return k

constexpr std::uint32_t acceptLength = 262144;  // the whole frame
constexpr std::array<std::uint32_t, 5> ports{6454, 5568, 67, 68, 123};

// Jumps are written against symbolic targets and resolved once the program is complete.
enum class Target { next, accept, reject, tagged };

struct Pending {
    std::uint16_t code;
    Target jt;
    Target jf;
    std::uint32_t k;
};

void ipPart(std::vector<Pending>& p, std::uint32_t b) {
    p.push_back({jeq, Target::accept, Target::next, 0x0806});       // ARP
    p.push_back({jeq, Target::next, Target::reject, 0x0800});       // IPv4, else reject
    p.push_back({ldbAbs, Target::next, Target::next, b + 23});      // IP protocol
    p.push_back({jeq, Target::accept, Target::next, 2});            // IGMP
    p.push_back({jeq, Target::next, Target::reject, 17});           // UDP, else reject
    p.push_back({ldhAbs, Target::next, Target::next, b + 20});      // flags and fragment offset
    p.push_back({jset, Target::reject, Target::next, 0x1FFF});      // a later fragment has no ports
    p.push_back({ldxMsh, Target::next, Target::next, b + 14});      // IP header length
    p.push_back({ldhInd, Target::next, Target::next, b + 14});      // UDP source port
    for (auto port : ports) p.push_back({jeq, Target::accept, Target::next, port});
    p.push_back({ldhInd, Target::next, Target::next, b + 16});      // UDP destination port
    for (auto port : ports) p.push_back({jeq, Target::accept, Target::next, port});
    p.push_back({ret, Target::next, Target::next, 0});
}

}  // namespace

std::vector<PacketCapture::BpfInstruction> PacketCapture::filterProgram() {
    std::vector<Pending> p;
    p.push_back({ldhAbs, Target::next, Target::next, 12});          // EtherType
    p.push_back({jeq, Target::tagged, Target::next, 0x8100});
    ipPart(p, 0);
    const std::size_t tagged = p.size();
    p.push_back({ldhAbs, Target::next, Target::next, 16});          // inner EtherType
    ipPart(p, 4);
    const std::size_t accept = p.size();
    p.push_back({ret, Target::next, Target::next, acceptLength});
    const std::size_t reject = p.size();
    p.push_back({ret, Target::next, Target::next, 0});

    std::vector<BpfInstruction> program;
    program.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto offset = [&](Target t) -> std::uint8_t {
            switch (t) {
            case Target::accept: return static_cast<std::uint8_t>(accept - i - 1);
            case Target::reject: return static_cast<std::uint8_t>(reject - i - 1);
            case Target::tagged: return static_cast<std::uint8_t>(tagged - i - 1);
            case Target::next: break;
            }
            return 0;
        };
        program.push_back({p[i].code, offset(p[i].jt), offset(p[i].jf), p[i].k});
    }
    return program;
}

}  // namespace qv
