// The reply of a wireless-microphone receiver to the query for all values.

#include "FuzzSupport.h"
#include "NetCore/wireless/ShureControl.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {sourceFile("tests/fixtures/wireless/receiver-reply.txt"),
            bytes("< REP 2 BATT_BARS 255 >< REP 2 FREQUENCY abc >< REP 2 TX_TYPE UNKNOWN >< REP DEVICE_ID {} >")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto status = ShureControl::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)status.deviceName();
    int previous = -1;
    for (const auto& channel : status.channels) {
        require(channel.index > previous, "Empfänger: Kanäle aufsteigend und einmalig");
        previous = channel.index;
        require(!channel.name().empty(), "Empfänger: jeder Kanal hat einen Namen");
        if (const auto bars = channel.batteryBars())
            require(*bars >= 0 && *bars <= 5, "Empfänger: Akku 0 bis 5 Balken");
        (void)channel.frequencyMHz();
        if (const auto transmitter = channel.transmitter())
            require(!transmitter->empty() && *transmitter != "UNKNOWN", "Empfänger: Sender bekannt");
    }
    return 0;
}
