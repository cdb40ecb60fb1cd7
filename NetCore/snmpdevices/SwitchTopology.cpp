#include "NetCore/snmpdevices/SwitchTopology.h"

#include "NetCore/snmpdevices/ReadingFields.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using N = SwitchTopology::Neighbor;

const JSONFields<N> neighborFields{
    {"port", &N::port},
    {"systemName", &N::systemName},
    {"portID", &N::portID},
    {"chassisMAC", &N::chassisMAC},
    {"managementIP", &N::managementIP},
};

// The address table and the set of own addresses are written beside the table's members.
JSONFields<SwitchTopology> topologyFields(JSONDate date) {
    return {
        {"neighbors", &SwitchTopology::neighbors, neighborFields},
        {"time", &SwitchTopology::time, date},
    };
}

}  // namespace

std::map<std::int64_t, int> SwitchTopology::macCountPerPort() const {
    std::map<std::int64_t, int> counts;
    for (const auto& [mac, port] : macPorts) ++counts[port];
    return counts;
}

Json SwitchTopology::toJSON(ReadingDates dates) const {
    Json j = readingfields::forDates<topologyFields>(dates).write<Json>(*this);
    Json macs = Json::object();
    for (const auto& [mac, port] : macPorts) macs[mac] = port;
    j["macPorts"] = std::move(macs);
    j["ownMACs"] = Json(std::vector<std::string>(ownMACs.begin(), ownMACs.end()));
    return j;
}

std::optional<SwitchTopology> SwitchTopology::fromJSON(const Json& json, ReadingDates dates) {
    auto t = readingfields::forDates<topologyFields>(dates).read(json);
    if (!t) return std::nullopt;
    if (const auto macs = json.find("macPorts"); macs != json.end() && macs->is_object()) {
        for (const auto& [mac, port] : macs->items())
            if (const auto number = jsonvalue::wholeNumber<std::int64_t>(port)) t->macPorts[mac] = *number;
    }
    if (const auto own = json.find("ownMACs"); own != json.end() && own->is_array()) {
        for (const auto& mac : *own)
            if (mac.is_string()) t->ownMACs.insert(mac.get<std::string>());
    }
    return t;
}

}  // namespace qv
