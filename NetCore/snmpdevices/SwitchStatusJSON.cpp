// The JSON form of a switch reading: an object whose keys are the field names; absent optional
// values are left out; dates in the form the caller names.
#include "NetCore/snmpdevices/SwitchStatus.h"

#include "NetCore/snmpdevices/JSONFields.h"

namespace qv {

namespace {

namespace jf = jsonfields;
using Json = nlohmann::json;

Json intList(const std::vector<int>& values) {
    Json list = Json::array();
    for (const int v : values) list.push_back(v);
    return list;
}

Json portJSON(const SwitchStatus::Port& p, ReadingDates dates) {
    Json j = Json::object();
    j["index"] = p.index;
    j["name"] = p.name;
    j["alias"] = p.alias;
    j["label"] = p.label;
    j["mac"] = p.mac;
    j["up"] = p.up;
    j["adminUp"] = p.adminUp;
    j["speedMbit"] = p.speedMbit;
    j["inOctets"] = p.inOctets;
    j["outOctets"] = p.outOctets;
    j["inMulticast"] = p.inMulticast;
    j["outMulticast"] = p.outMulticast;
    j["errors"] = p.errors;
    jf::writeDateIf(j, "countersTime", p.countersTime, dates);
    jf::writeDateIf(j, "multicastTime", p.multicastTime, dates);
    jf::writeIf(j, "inDiscards", p.inDiscards);
    jf::writeIf(j, "outDiscards", p.outDiscards);
    jf::writeIf(j, "outErrors", p.outErrors);
    jf::writeDateIf(j, "discardsTime", p.discardsTime, dates);
    jf::writeIf(j, "discardsPerMin", p.discardsPerMin);
    jf::writeIf(j, "outErrorsPerMin", p.outErrorsPerMin);
    jf::writeIf(j, "poeDelivering", p.poeDelivering);
    jf::writeIf(j, "poeWatts", p.poeWatts);
    jf::writeIf(j, "neighbor", p.neighbor);
    jf::writeIf(j, "pvid", p.pvid);
    j["vlans"] = intList(p.vlans);
    j["tagged"] = intList(p.tagged);
    jf::writeIf(j, "stpState", p.stpState);
    return j;
}

std::optional<SwitchStatus::Port> portFrom(const Json& j, ReadingDates dates) {
    if (!j.is_object()) return std::nullopt;
    SwitchStatus::Port p;
    jf::read(j, "index", p.index);
    jf::read(j, "name", p.name);
    jf::read(j, "alias", p.alias);
    jf::read(j, "label", p.label);
    jf::read(j, "mac", p.mac);
    jf::read(j, "up", p.up);
    jf::read(j, "adminUp", p.adminUp);
    jf::read(j, "speedMbit", p.speedMbit);
    jf::read(j, "inOctets", p.inOctets);
    jf::read(j, "outOctets", p.outOctets);
    jf::read(j, "inMulticast", p.inMulticast);
    jf::read(j, "outMulticast", p.outMulticast);
    jf::read(j, "errors", p.errors);
    jf::readDate(j, "countersTime", p.countersTime, dates);
    jf::readDate(j, "multicastTime", p.multicastTime, dates);
    jf::read(j, "inDiscards", p.inDiscards);
    jf::read(j, "outDiscards", p.outDiscards);
    jf::read(j, "outErrors", p.outErrors);
    jf::readDate(j, "discardsTime", p.discardsTime, dates);
    jf::read(j, "discardsPerMin", p.discardsPerMin);
    jf::read(j, "outErrorsPerMin", p.outErrorsPerMin);
    jf::read(j, "poeDelivering", p.poeDelivering);
    jf::read(j, "poeWatts", p.poeWatts);
    jf::read(j, "neighbor", p.neighbor);
    jf::read(j, "pvid", p.pvid);
    jf::read(j, "vlans", p.vlans);
    jf::read(j, "tagged", p.tagged);
    jf::read(j, "stpState", p.stpState);
    return p;
}

Json sensorJSON(const SwitchStatus::Sensor& s) { return Json{{"name", s.name}, {"celsius", jf::number(s.celsius)}}; }

std::optional<SwitchStatus::Sensor> sensorFrom(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    SwitchStatus::Sensor s;
    jf::read(j, "name", s.name);
    jf::read(j, "celsius", s.celsius);
    return s;
}

Json sensorsJSON(const std::vector<SwitchStatus::Sensor>& sensors) {
    Json list = Json::array();
    for (const auto& s : sensors) list.push_back(sensorJSON(s));
    return list;
}

Json componentsJSON(const std::vector<SwitchStatus::Component>& components) {
    Json list = Json::array();
    for (const auto& c : components) {
        Json j{{"name", c.name}, {"ok", c.ok}, {"state", c.state}};
        jf::writeIf(j, "rpm", c.rpm);
        list.push_back(std::move(j));
    }
    return list;
}

std::optional<SwitchStatus::Component> componentFrom(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    SwitchStatus::Component c;
    jf::read(j, "name", c.name);
    jf::read(j, "ok", c.ok);
    jf::read(j, "state", c.state);
    jf::read(j, "rpm", c.rpm);
    return c;
}

}  // namespace

Json SwitchStatus::toJSON(ReadingDates dates) const {
    Json j = Json::object();
    j["name"] = name;
    j["description"] = description;
    j["vendor"] = vendor;
    j["software"] = software;
    j["serial"] = serial;
    j["maProduct"] = maProduct;
    j["maModel"] = maModel;
    j["maClass"] = maClass;
    j["maSoftwareProcess"] = maSoftwareProcess;
    j["hostCPU"] = hostCPU;
    jf::writeIf(j, "hostMemoryGB", hostMemoryGB);
    j["uptime"] = jf::number(uptime);
    Json portList = Json::array();
    for (const auto& p : ports) portList.push_back(portJSON(p, dates));
    j["ports"] = std::move(portList);
    Json aggregateList = Json::array();
    for (const auto& p : aggregates) aggregateList.push_back(portJSON(p, dates));
    j["aggregates"] = std::move(aggregateList);
    j["temperatures"] = sensorsJSON(temperatures);
    if (coreTemperatures) j["coreTemperatures"] = sensorsJSON(*coreTemperatures);
    if (cpuCores) j["cpuCores"] = jf::numbers(*cpuCores);
    jf::writeIf(j, "poeBudgetW", poeBudgetW);
    jf::writeIf(j, "poeUsedW", poeUsedW);
    jf::writeIf(j, "cpuPercent", cpuPercent);
    jf::writeIf(j, "memoryPercent", memoryPercent);
    j["fans"] = componentsJSON(fans);
    j["powerSupplies"] = componentsJSON(powerSupplies);
    Json wlanList = Json::array();
    for (const auto& w : wlans)
        wlanList.push_back(Json{{"ssid", w.ssid}, {"band", w.band}, {"channel", w.channel}, {"clients", w.clients}});
    j["wlans"] = std::move(wlanList);
    Json vlanList = Json::array();
    for (const auto& v : vlans) vlanList.push_back(Json{{"id", v.id}, {"name", v.name}});
    j["vlans"] = std::move(vlanList);
    Json customList = Json::array();
    for (const auto& c : custom) customList.push_back(Json{{"name", c.name}, {"value", c.value}});
    j["custom"] = std::move(customList);
    jf::writeIf(j, "maSoftwareRunning", maSoftwareRunning);
    if (host) j["host"] = host->toJSON();
    j["isCiscoSB"] = isCiscoSB;
    j["usesHC"] = usesHC;
    j["usesHighSpeed"] = usesHighSpeed;
    j["time"] = jf::dateValue(time, dates);
    return j;
}

std::optional<SwitchStatus> SwitchStatus::fromJSON(const Json& json, ReadingDates dates) {
    if (!json.is_object()) return std::nullopt;
    SwitchStatus s;
    jf::read(json, "name", s.name);
    jf::read(json, "description", s.description);
    jf::read(json, "vendor", s.vendor);
    jf::read(json, "software", s.software);
    jf::read(json, "serial", s.serial);
    jf::read(json, "maProduct", s.maProduct);
    jf::read(json, "maModel", s.maModel);
    jf::read(json, "maClass", s.maClass);
    jf::read(json, "maSoftwareProcess", s.maSoftwareProcess);
    jf::read(json, "hostCPU", s.hostCPU);
    jf::read(json, "hostMemoryGB", s.hostMemoryGB);
    jf::read(json, "uptime", s.uptime);
    const auto port = [dates](const Json& item) { return portFrom(item, dates); };
    jf::readList(json, "ports", s.ports, port);
    jf::readList(json, "aggregates", s.aggregates, port);
    jf::readList(json, "temperatures", s.temperatures, sensorFrom);
    if (const Json* cores = jf::member(json, "coreTemperatures"); cores && cores->is_array()) {
        std::vector<Sensor> list;
        jf::readList(json, "coreTemperatures", list, sensorFrom);
        s.coreTemperatures = std::move(list);
    }
    jf::read(json, "cpuCores", s.cpuCores);
    jf::read(json, "poeBudgetW", s.poeBudgetW);
    jf::read(json, "poeUsedW", s.poeUsedW);
    jf::read(json, "cpuPercent", s.cpuPercent);
    jf::read(json, "memoryPercent", s.memoryPercent);
    jf::readList(json, "fans", s.fans, componentFrom);
    jf::readList(json, "powerSupplies", s.powerSupplies, componentFrom);
    jf::readList(json, "wlans", s.wlans, [](const Json& item) -> std::optional<WLAN> {
        if (!item.is_object()) return std::nullopt;
        WLAN w;
        jf::read(item, "ssid", w.ssid);
        jf::read(item, "band", w.band);
        jf::read(item, "channel", w.channel);
        jf::read(item, "clients", w.clients);
        return w;
    });
    jf::readList(json, "vlans", s.vlans, [](const Json& item) -> std::optional<VLAN> {
        if (!item.is_object()) return std::nullopt;
        VLAN v;
        jf::read(item, "id", v.id);
        jf::read(item, "name", v.name);
        return v;
    });
    jf::readList(json, "custom", s.custom, [](const Json& item) -> std::optional<CustomValue> {
        if (!item.is_object()) return std::nullopt;
        CustomValue c;
        jf::read(item, "name", c.name);
        jf::read(item, "value", c.value);
        return c;
    });
    jf::read(json, "maSoftwareRunning", s.maSoftwareRunning);
    if (const Json* host = jf::member(json, "host")) s.host = HostHealth::fromJSON(*host);
    jf::read(json, "isCiscoSB", s.isCiscoSB);
    jf::read(json, "usesHC", s.usesHC);
    jf::read(json, "usesHighSpeed", s.usesHighSpeed);
    jf::readDate(json, "time", s.time, dates);
    return s;
}

}  // namespace qv
