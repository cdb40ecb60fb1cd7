// The network monitor's configuration "network.v1": read from the settings file, and written by a
// paired client as a setting (JSON text, data in either form, or the value itself). Whatever the
// value, the reader gives a configuration or none, a stored configuration reads back unchanged, and
// the adapter selection a bundle carries is cleared or fitted without failing.

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/remote/ConfigTransfer.h"
#include "records/RecordRoundTrip.h"

#include <cmath>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    NetConfig config;
    NetDevice device;
    device.id = "0F8E2C1A-5B7D-4E3F-9A10-1234567890AB";
    device.name = "Switch FOH";
    device.ip = "10.0.0.2";
    device.snmp = true;
    device.vlan = 20;
    config.devices = {device};
    config.interfaces = {"eth0", "eth1"};
    config.interfaceRoles = {{"eth0", "lighting"}};
    config.interfaceLabels = {{"eth1", "Ton"}};
    config.protocolAdapters = {{"artnet", {"eth0"}}};
    config.fansSeen = {{"10.0.0.2", {"Lüfter 1"}}};
    config.knownMACs = {{"aa:bb:cc:dd:ee:ff", "Pult"}};
    config.sacnUniverses = "1-32, 100";
    config.autoStart = true;
    const std::string text = config.toJSON().dump();
    return {bytes(text), bytes(NetConfig().toJSON().dump()),
            bytes(nlohmann::json{{"$data", "eyJhdXRvU3RhcnQiOnRydWV9"}}.dump()),
            bytes(R"({"pingInterval":0,"snmpInterval":-1,"artPollInterval":1e308,"liveDefaults":true,"sacnUniverses":"5-1,63999-64000,x"})"),
            bytes(nlohmann::json(text).dump())};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = qv::fuzz::text({data, size});
    const auto json = qv::fuzz::parseJSON(data, size);
    if (json) {
        // The setting as a client writes it: the JSON itself, its text, or data holding the text.
        if (const auto stored = StoredJSON::value(*json); stored && stored->is_object())
            if (const auto config = NetConfig::fromJSON(*stored)) {
                for (const double interval :
                     {config->safePingInterval(), config->safeSnmpInterval(), config->safeArtPollInterval()})
                    require(std::isfinite(interval) && interval >= NetConfig::shortestInterval,
                            "network.v1: Takt nie null, negativ oder unendlich");
                for (const int universe : config->sacnUniverseSet())
                    require(universe >= 1 && universe <= 63999, "network.v1: nur gültige sACN-Universen");
            }
        qv::fuzz::requireRoundTrip(
            *json, [](const nlohmann::json& j) { return NetConfig::fromJSON(j); },
            [](const NetConfig& c) { return c.toJSON(); }, "network.v1: Hin- und Rückweg");
    }
    // What a configuration bundle does with the stored text.
    const auto stripped = ConfigTransfer::withoutAdapters(input);
    if (json && json->is_object()) {
        const auto again = nlohmann::json::parse(stripped, nullptr, false);
        require(again.is_object() && again.value("interfaces", nlohmann::json()) == nlohmann::json::array(),
                "network.v1: Adapterliste geleert");
    }
    const NetInterface present("eth0", 2, "10.0.0.1", "255.255.255.0", "10.0.0.255");
    for (const bool linuxServer : {false, true})
        ConfigTransfer::adaptedAdapters(input, {present}, linuxServer, [](const std::string&) { return false; });
    return 0;
}
