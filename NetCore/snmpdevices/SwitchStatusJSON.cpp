// The JSON form of a switch reading: an object whose keys are the field names; absent optional
// values are left out; dates in the form the caller names.
#include "NetCore/snmpdevices/SwitchStatus.h"

#include "NetCore/snmpdevices/ReadingFields.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using S = SwitchStatus;
using P = SwitchStatus::Port;
using readingfields::number;

// The host part keeps its own JSON form.
struct HostCodec {
    using Value = HostHealth;
    template <class J>
    void encode(const HostHealth& host, J& out) const {
        out = J(host.toJSON());
    }
    template <class J>
    bool decode(const J& json, HostHealth& out, JSONReadReport&) const {
        auto host = HostHealth::fromJSON(Json(json));
        if (host) out = std::move(*host);
        return host.has_value();
    }
};

JSONFields<P> portFields(JSONDate date) {
    return {
        {"index", &P::index},
        {"name", &P::name},
        {"alias", &P::alias},
        {"label", &P::label},
        {"mac", &P::mac},
        {"up", &P::up},
        {"adminUp", &P::adminUp},
        {"speedMbit", &P::speedMbit},
        {"inOctets", &P::inOctets},
        {"outOctets", &P::outOctets},
        {"inMulticast", &P::inMulticast},
        {"outMulticast", &P::outMulticast},
        {"errors", &P::errors},
        {"countersTime", &P::countersTime, date},
        {"multicastTime", &P::multicastTime, date},
        {"inDiscards", &P::inDiscards},
        {"outDiscards", &P::outDiscards},
        {"outErrors", &P::outErrors},
        {"discardsTime", &P::discardsTime, date},
        {"discardsPerMin", &P::discardsPerMin, number},
        {"outErrorsPerMin", &P::outErrorsPerMin, number},
        {"poeDelivering", &P::poeDelivering},
        {"poeWatts", &P::poeWatts, number},
        {"neighbor", &P::neighbor},
        {"pvid", &P::pvid},
        {"vlans", &P::vlans},
        {"tagged", &P::tagged},
        {"stpState", &P::stpState},
    };
}

const JSONFields<S::Sensor> sensorFields{
    {"name", &S::Sensor::name},
    {"celsius", &S::Sensor::celsius, number},
};

const JSONFields<S::Component> componentFields{
    {"name", &S::Component::name},
    {"ok", &S::Component::ok},
    {"state", &S::Component::state},
    {"rpm", &S::Component::rpm, number},
};

const JSONFields<S::WLAN> wlanFields{
    {"ssid", &S::WLAN::ssid},
    {"band", &S::WLAN::band},
    {"channel", &S::WLAN::channel},
    {"clients", &S::WLAN::clients},
};

const JSONFields<S::VLAN> vlanFields{{"id", &S::VLAN::id}, {"name", &S::VLAN::name}};

const JSONFields<S::CustomValue> customFields{{"name", &S::CustomValue::name}, {"value", &S::CustomValue::value}};

JSONFields<S> statusFields(JSONDate date) {
    const auto ports = portFields(date);
    return {
        {"name", &S::name},
        {"description", &S::description},
        {"vendor", &S::vendor},
        {"software", &S::software},
        {"serial", &S::serial},
        {"maProduct", &S::maProduct},
        {"maModel", &S::maModel},
        {"maClass", &S::maClass},
        {"maSoftwareProcess", &S::maSoftwareProcess},
        {"hostCPU", &S::hostCPU},
        {"hostMemoryGB", &S::hostMemoryGB},
        {"uptime", &S::uptime, number},
        {"ports", &S::ports, ports},
        {"aggregates", &S::aggregates, ports},
        {"temperatures", &S::temperatures, sensorFields},
        {"coreTemperatures", &S::coreTemperatures, sensorFields},
        {"cpuCores", &S::cpuCores, number},
        {"poeBudgetW", &S::poeBudgetW, number},
        {"poeUsedW", &S::poeUsedW, number},
        {"cpuPercent", &S::cpuPercent, number},
        {"memoryPercent", &S::memoryPercent, number},
        {"fans", &S::fans, componentFields},
        {"powerSupplies", &S::powerSupplies, componentFields},
        {"wlans", &S::wlans, wlanFields},
        {"vlans", &S::vlans, vlanFields},
        {"custom", &S::custom, customFields},
        {"maSoftwareRunning", &S::maSoftwareRunning},
        {"host", &S::host, HostCodec{}},
        {"isCiscoSB", &S::isCiscoSB},
        {"usesHC", &S::usesHC},
        {"usesHighSpeed", &S::usesHighSpeed},
        {"time", &S::time, date},
    };
}

}  // namespace

Json SwitchStatus::toJSON(ReadingDates dates) const {
    return readingfields::forDates<statusFields>(dates).write<Json>(*this);
}

std::optional<SwitchStatus> SwitchStatus::fromJSON(const Json& json, ReadingDates dates) {
    return readingfields::forDates<statusFields>(dates).read(json);
}

}  // namespace qv
