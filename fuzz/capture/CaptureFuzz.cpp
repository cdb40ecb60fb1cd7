// Frames of the packet capture: the decoder of events, the UDP header probe of the prefilter and
// the VLAN tag of a packet socket's control data. The first input byte picks the link type; the
// seeds are the frames of the capture files in tests/fixtures/capture.

#include "FuzzSupport.h"
#include "NetCore/capture/PacketCapture.h"

#include <fmt/format.h>

namespace qv::fuzz {
namespace {

// The link type the target reads from the first byte: loopback (0, 108) or Ethernet (1).
constexpr std::int32_t linkTypes[3] = {0, 1, 108};

std::uint32_t number(const Bytes& file, std::size_t at, bool bigEndian) {
    if (bigEndian) return std::uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    return std::uint32_t{file[at + 3]} << 24 | file[at + 2] << 16 | file[at + 1] << 8 | file[at];
}

// Each frame of a classic capture file, with the target's link byte in front.
void pcapFrames(const Bytes& file, std::vector<Bytes>& out) {
    if (file.size() < 24) return;
    const bool big = file[0] == 0xA1;
    const std::uint32_t link = number(file, 20, big);
    const std::uint8_t pick = link == 1 ? 1 : link == 108 ? 2 : 0;
    for (std::size_t at = 24; at + 16 <= file.size();) {
        const std::size_t length = number(file, at + 8, big);
        if (at + 16 + length > file.size()) break;
        Bytes frame{pick};
        frame.insert(frame.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 16),
                     file.begin() + static_cast<std::ptrdiff_t>(at + 16 + length));
        out.push_back(frame);
        at += 16 + length;
    }
}

// Each enhanced packet block of a pcapng file (little-endian sections, Ethernet).
void pcapngFrames(const Bytes& file, std::vector<Bytes>& out) {
    for (std::size_t at = 0; at + 12 <= file.size();) {
        const std::uint32_t type = number(file, at, false);
        const std::size_t length = number(file, at + 4, false);
        if (length < 12 || at + length > file.size()) break;
        if (type == 6 && length >= 32) {
            const std::size_t captured = number(file, at + 20, false);
            if (28 + captured <= length) {
                Bytes frame{1};
                frame.insert(frame.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 28),
                             file.begin() + static_cast<std::ptrdiff_t>(at + 28 + captured));
                out.push_back(frame);
            }
        }
        at += length;
    }
}

}  // namespace

std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    pcapFrames(sourceFile("tests/fixtures/capture/loopback.pcap"), out);
    pcapFrames(sourceFile("tests/fixtures/capture/show-network.pcap"), out);
    pcapngFrames(sourceFile("tests/fixtures/capture/show-network.pcapng"), out);
    return out;
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t linkType = qv::fuzz::linkTypes[data[0] % 3];
    const std::span<const std::uint8_t> frame(data + 1, size - 1);
    const auto event = PacketCapture::parse(frame, linkType);
    const auto header = PacketCapture::udpHeader(frame, linkType);
    if (const auto* udp = event ? std::get_if<PacketCapture::Udp>(&*event) : nullptr) {
        // The prefilter sees every UDP frame the decoder reads, with the same addresses and ports.
        require(header.has_value(), "Mitschnitt: UDP-Kopf für jedes UDP-Ereignis");
        const auto dotted = [](std::uint32_t a) {
            return fmt::format("{}.{}.{}.{}", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        };
        require(header->sp == udp->srcPort && header->dp == udp->dstPort && dotted(header->src) == udp->src &&
                    dotted(header->dst) == udp->dst,
                "Mitschnitt: UDP-Kopf gleich dem Ereignis");
        require(udp->payload.size() < frame.size(), "Mitschnitt: Nutzdaten im Rahmen");
    }
    if (const auto* report = event ? std::get_if<PacketCapture::IgmpQuery>(&*event) : nullptr)
        require(report->version >= 1 && report->version <= 3, "Mitschnitt: IGMP-Version 1 bis 3");
    (void)PacketCapture::vlanFromAux(frame);
    return 0;
}
