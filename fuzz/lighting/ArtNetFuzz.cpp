// Art-Net datagrams as they arrive on port 6454, and the round trip of the packets the program
// builds itself: an ArtDmx or ArtRdm packet reads back as what was put in.

#include "FuzzSupport.h"
#include "lighting/DMXLevels.h"
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"

#include <fuzzer/FuzzedDataProvider.h>


namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const int universes[4] = {1, 2, 3, 4};
    const std::uint8_t levels[4] = {0, 127, 255, 9};
    const auto request = RDM::get(RDM::PID::deviceInfo, RDM::UID(0x4D50, 0x12345678), 7);
    return {ArtNet::pollPacket(),
            ArtNet::pollReplyPacket("10.0.0.5", mac, "Knoten", "Knoten Bühne links", 1, 2, universes, 1),
            ArtNet::todRequest(0x123),
            ArtNet::rdmPacket(0x123, *request),
            DMXPackets::artDmx(0x7FFF, 200, levels),
            DMXPackets::artDmx(0, 0, {})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto packet = ArtNet::parse(input)) {
        if (const auto* dmx = std::get_if<ArtNet::DmxInfo>(&*packet)) {
            require(dmx->data.size() <= DMXPackets::slots, "ArtDmx: höchstens 512 Werte");
            require(dmx->data.size() <= static_cast<std::size_t>(dmx->length),
                    "ArtDmx: nicht mehr Werte als angegeben");
        }
        if (const auto* timecode = std::get_if<ArtNet::TimeCode>(&*packet)) {
            (void)timecode->text();
            (void)timecode->fpsLabel();
        }
        if (const auto* reply = std::get_if<ArtNet::PollReply>(&*packet))
            for (const auto& port : reply->ports) (void)ArtNet::label(port.universe);
    }

    // The same bytes as the parameters of the packets the program sends.
    FuzzedDataProvider provider(data, size);
    const int universe = provider.ConsumeIntegral<std::uint16_t>();
    const auto sequence = provider.ConsumeIntegral<std::uint8_t>();
    const bool asRdm = provider.ConsumeBool();
    const auto payload = provider.ConsumeRemainingBytes<std::uint8_t>();
    if (asRdm && !payload.empty()) {  // an ArtRdm always carries an RDM message
        const auto packet = ArtNet::parse(ArtNet::rdmPacket(universe, payload));
        const auto* rdm = packet ? std::get_if<ArtNet::RdmData>(&*packet) : nullptr;
        require(rdm != nullptr, "ArtRdm wird wieder gelesen");
        require(rdm->universe == (universe & 0x7FFF), "ArtRdm: Universum");
        require(rdm->packet == payload, "ArtRdm: Inhalt");
    } else if (!asRdm) {
        const auto packet = ArtNet::parse(DMXPackets::artDmx(universe, sequence, payload));
        const auto* dmx = packet ? std::get_if<ArtNet::DmxInfo>(&*packet) : nullptr;
        require(dmx != nullptr, "ArtDmx wird wieder gelesen");
        require(dmx->universe == (universe & 0x7FFF) && dmx->sequence == sequence, "ArtDmx: Kopf");
        require(qv::fuzz::isFullUniverse(payload, dmx->data), "ArtDmx: 512 Werte wie gesendet");
    }
    return 0;
}
