// sACN (E1.31) datagrams as they arrive on port 5568, and the round trip of the data packets the
// program builds itself.

#include "FuzzSupport.h"
#include "lighting/DMXLevels.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/lighting/SACN.h"

#include <fuzzer/FuzzedDataProvider.h>


namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::uint8_t levels[3] = {255, 0, 17};
    const std::uint8_t cid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto sync = DMXPackets::sacn(1, 0, {}, cid, "Quelle", 100, false);
    sync.resize(49);
    sync[21] = 0x08;  // root vector: extended
    sync[43] = 0x01;  // framing vector: synchronization
    return {DMXPackets::sacn(1, 7, levels, cid, "Pult FOH", 100, false),
            DMXPackets::sacn(63999, 255, {}, cid, "Ende", 200, true), sync};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto packet = SACN::parse(std::span<const std::uint8_t>(data, size))) {
        if (const auto* dmx = std::get_if<SACN::DataPacket>(&*packet)) {
            require(dmx->values.size() <= DMXPackets::slots, "sACN: höchstens 512 Werte");
            require(dmx->values.size() <= static_cast<std::size_t>(dmx->slots), "sACN: nicht mehr Werte als angegeben");
            require(dmx->cid.size() == 32, "sACN: CID mit 32 Ziffern");
            (void)SACN::multicastGroup(dmx->universe);
        }
    }

    FuzzedDataProvider provider(data, size);
    const int universe = provider.ConsumeIntegral<std::uint16_t>();
    const auto sequence = provider.ConsumeIntegral<std::uint8_t>();
    const auto priority = provider.ConsumeIntegral<std::uint8_t>();
    const bool terminated = provider.ConsumeBool();
    const auto cid = provider.ConsumeBytes<std::uint8_t>(16);
    const auto name = provider.ConsumeRandomLengthString(80);
    const auto levels = provider.ConsumeRemainingBytes<std::uint8_t>();
    const auto packet = SACN::parse(DMXPackets::sacn(universe, sequence, levels, cid, name, priority, terminated));
    const auto* dmx = packet ? std::get_if<SACN::DataPacket>(&*packet) : nullptr;
    require(dmx != nullptr, "sACN-Datenpaket wird wieder gelesen");
    require(dmx->universe == universe && dmx->sequence == sequence && dmx->priority == priority &&
                dmx->terminated == terminated && dmx->startCode == 0,
            "sACN: Kopf");
    require(dmx->slots == 512 && qv::fuzz::isFullUniverse(levels, dmx->values), "sACN: 512 Werte wie gesendet");
    return 0;
}
