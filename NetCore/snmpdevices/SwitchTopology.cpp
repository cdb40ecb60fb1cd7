#include "NetCore/snmpdevices/SwitchTopology.h"

#include "NetCore/snmpdevices/JSONFields.h"

namespace qv {

namespace {
namespace jf = jsonfields;
using Json = nlohmann::json;
}  // namespace

std::map<std::int64_t, int> SwitchTopology::macCountPerPort() const {
    std::map<std::int64_t, int> counts;
    for (const auto& [mac, port] : macPorts) ++counts[port];
    return counts;
}

Json SwitchTopology::toJSON(ReadingDates dates) const {
    Json j = Json::object();
    Json macs = Json::object();
    for (const auto& [mac, port] : macPorts) macs[mac] = port;
    j["macPorts"] = std::move(macs);
    Json list = Json::array();
    for (const auto& n : neighbors) {
        Json nj{{"port", n.port}, {"systemName", n.systemName}, {"portID", n.portID}};
        jf::writeIf(nj, "chassisMAC", n.chassisMAC);
        jf::writeIf(nj, "managementIP", n.managementIP);
        list.push_back(std::move(nj));
    }
    j["neighbors"] = std::move(list);
    j["ownMACs"] = Json(std::vector<std::string>(ownMACs.begin(), ownMACs.end()));
    j["time"] = jf::dateValue(time, dates);
    return j;
}

std::optional<SwitchTopology> SwitchTopology::fromJSON(const Json& json, ReadingDates dates) {
    if (!json.is_object()) return std::nullopt;
    SwitchTopology t;
    if (const Json* macs = jf::member(json, "macPorts"); macs && macs->is_object()) {
        for (const auto& [mac, port] : macs->items())
            if (const auto number = jf::as<std::int64_t>(port)) t.macPorts[mac] = *number;
    }
    jf::readList(json, "neighbors", t.neighbors, [](const Json& item) -> std::optional<Neighbor> {
        if (!item.is_object()) return std::nullopt;
        Neighbor n;
        jf::read(item, "port", n.port);
        jf::read(item, "systemName", n.systemName);
        jf::read(item, "portID", n.portID);
        jf::read(item, "chassisMAC", n.chassisMAC);
        jf::read(item, "managementIP", n.managementIP);
        return n;
    });
    std::vector<std::string> own;
    jf::read(json, "ownMACs", own);
    t.ownMACs = std::set<std::string>(own.begin(), own.end());
    jf::readDate(json, "time", t.time, dates);
    return t;
}

}  // namespace qv
