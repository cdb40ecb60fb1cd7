// MA-Net2 and MA-Net3 datagrams: station announcements of both generations, MA-Net2 DMX levels
// and the readable texts of any datagram.

#include "FuzzSupport.h"
#include "lighting/MANet2Head.h"
#include "NetCore/lighting/MANet.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    auto full = ma2(232, 1, 0xB0);
    const std::string name = "grandMA2 FOH";
    std::copy(name.begin(), name.end(), full.begin() + 16);
    full[11] = 2;
    full[12] = 0x80;
    auto node = ma2(120, 6, 0xB1);
    auto dmx = ma2(60, 0, 0);
    dmx[56] = 0x01;  // universe 1 of bank 0
    // Its tree (6 bytes): block 1, group of channels 1-64, group of channels 1-8, channels 1 and 3.
    dmx.insert(dmx.end(), {6, 0, 0x01, 0x01, 0x01, 0x05, 255, 128});
    auto ma3 = Bytes(232, 0);
    ma3[0] = 0x42;
    ma3[1] = 0x53;
    ma3[2] = 8;
    const std::string show = "Tour 2026 release 3.9.60.91";
    std::copy(show.begin(), show.end(), ma3.begin() + 40);
    return {full, node, dmx, ma3, bytes("Session Rock am Ring 2.2.5.2 onPC")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    MANet::Announce station;
    for (const auto version : {MANet::Version::ma2, MANet::Version::ma3}) {
        if (const auto announce = MANet::parseAnnounce(input, version)) {
            station.merge(*announce);
            (void)announce->kind();
            (void)MANet::masterPriorityLabel(announce->masterPriority.value_or(-1));
            for (const auto& port : announce->nodePorts)
                require(port.port >= 1 && port.port <= 16, "MA-Net: Node-Port 1 bis 16");
        }
    }
    (void)station.kind();

    if (const auto universes = MANet::ma2DMX(input)) {
        require(!universes->empty(), "MA-Net2 DMX: mindestens ein Universum");
        for (const auto& universe : *universes) {
            require(universe.universe >= 1 && universe.universe <= 256, "MA-Net2 DMX: Universum 1 bis 256");
            int previous = 0;
            for (const auto& [channel, level] : universe.values) {
                require(channel > previous && channel <= 512, "MA-Net2 DMX: Kanäle 1 bis 512 aufsteigend");
                previous = channel;
            }
        }
    }

    const auto texts = MANet::strings(input, 4);
    for (const auto& text : texts) require(text.size() >= 4, "MA-Net: Texte mit Mindestlänge");
    (void)MANet::versions(texts);
    const auto asText = qv::fuzz::text(input);
    (void)MANet::publicVersion(asText);
    (void)MANet::channelName(asText);
    return 0;
}
