// The stored meter list: one record per meter.

#include "Quorvantis/meters/Device.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    Device tcp;
    tcp.name = "Hauptverteiler";
    Device serial = tcp;
    serial.kind = ConnectionKind::rtu;
    serial.serialPath = "/dev/ttyUSB0";
    return {bytes(tcp.toJSON().dump()), bytes(serial.toJSON().dump()), bytes("{}"),
            bytes(R"({"id":"nicht-uuid","kind":"tcp","port":70000})")};
}

}  // namespace qv::fuzz

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return Device::fromJSON(j); },
        [](const Device& device) { return device.toJSON(); }, "Messgerät: Hin- und Rückweg");
    if (const auto device = Device::fromJSON(*json)) (void)device->connectionSummary();
    return 0;
}
