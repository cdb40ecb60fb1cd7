// The device side of a full reading: chassis data, temperatures, fans, power supplies, CPU and
// memory load, and the wireless networks of an access point.
#include "NetCore/snmpdevices/SwitchReaderParts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qv::switchread {

namespace {

using namespace snmpread;
using Component = SwitchStatus::Component;

// ENTITY-MIB, ENTITY-SENSOR-MIB, ENTITY-STATE-MIB
constexpr const char* entPhysicalDescr = "1.3.6.1.2.1.47.1.1.1.1.2";
constexpr const char* entPhysicalClass = "1.3.6.1.2.1.47.1.1.1.1.5";
constexpr const char* entPhysicalName = "1.3.6.1.2.1.47.1.1.1.1.7";
constexpr const char* entPhysicalFirmwareRev = "1.3.6.1.2.1.47.1.1.1.1.9";
constexpr const char* entPhysicalSoftwareRev = "1.3.6.1.2.1.47.1.1.1.1.10";
constexpr const char* entPhysicalSerialNum = "1.3.6.1.2.1.47.1.1.1.1.11";
constexpr const char* entPhysicalMfgName = "1.3.6.1.2.1.47.1.1.1.1.12";
constexpr const char* entPhySensorType = "1.3.6.1.2.1.99.1.1.1.1";
constexpr const char* entPhySensorScale = "1.3.6.1.2.1.99.1.1.1.2";
constexpr const char* entPhySensorPrecision = "1.3.6.1.2.1.99.1.1.1.3";
constexpr const char* entPhySensorValue = "1.3.6.1.2.1.99.1.1.1.4";
constexpr const char* entPhySensorOperStatus = "1.3.6.1.2.1.99.1.1.1.5";
constexpr const char* entStateOper = "1.3.6.1.2.1.131.1.1.1.3";

// LM-SENSORS (net-snmp)
constexpr const char* lmTempDevice = "1.3.6.1.4.1.2021.13.16.2.1.2";
constexpr const char* lmTempValue = "1.3.6.1.4.1.2021.13.16.2.1.3";
constexpr const char* lmFanDevice = "1.3.6.1.4.1.2021.13.16.3.1.2";
constexpr const char* lmFanValue = "1.3.6.1.4.1.2021.13.16.3.1.3";

// FASTPATH box services (Broadcom based switches)
constexpr const char* boxFanState = "1.3.6.1.4.1.4413.1.1.43.1.6.1.3";
constexpr const char* boxFanSpeed = "1.3.6.1.4.1.4413.1.1.43.1.6.1.4";
constexpr const char* boxPowerState = "1.3.6.1.4.1.4413.1.1.43.1.7.1.3";
constexpr const char* boxTempValue = "1.3.6.1.4.1.4413.1.1.43.1.8.1.4";

// CISCO-ENVMON-MIB and the environment of the small-business switches
constexpr const char* ciscoTempDescr = "1.3.6.1.4.1.9.9.13.1.3.1.2";
constexpr const char* ciscoTempValue = "1.3.6.1.4.1.9.9.13.1.3.1.3";
constexpr const char* ciscoFanDescr = "1.3.6.1.4.1.9.9.13.1.4.1.2";
constexpr const char* ciscoFanState = "1.3.6.1.4.1.9.9.13.1.4.1.3";
constexpr const char* ciscoSupplyDescr = "1.3.6.1.4.1.9.9.13.1.5.1.2";
constexpr const char* ciscoSupplyState = "1.3.6.1.4.1.9.9.13.1.5.1.3";
constexpr const char* ciscoSBFanDescr = "1.3.6.1.4.1.9.6.1.101.53.15.1.1.1.2";
constexpr const char* ciscoSBFanState = "1.3.6.1.4.1.9.6.1.101.53.15.1.1.1.3";
constexpr const char* ciscoSBSupplyDescr = "1.3.6.1.4.1.9.6.1.101.53.15.1.2.1.2";
constexpr const char* ciscoSBSupplyState = "1.3.6.1.4.1.9.6.1.101.53.15.1.2.1.3";

// MikroTik health gauges: name, value, unit (1 °C, 2 rpm)
constexpr const char* mikrotikGaugeName = "1.3.6.1.4.1.14988.1.1.3.100.1.2";
constexpr const char* mikrotikGaugeValue = "1.3.6.1.4.1.14988.1.1.3.100.1.3";
constexpr const char* mikrotikGaugeUnit = "1.3.6.1.4.1.14988.1.1.3.100.1.4";

// Load
constexpr const char* hrProcessorLoad = "1.3.6.1.2.1.25.3.3.1.2";
constexpr const char* hrStorageType = "1.3.6.1.2.1.25.2.3.1.2";
constexpr const char* hrStorageSize = "1.3.6.1.2.1.25.2.3.1.5";
constexpr const char* hrStorageUsed = "1.3.6.1.2.1.25.2.3.1.6";
constexpr const char* hrStorageRam = "1.3.6.1.2.1.25.2.1.2";
constexpr const char* ssCpuIdle = "1.3.6.1.4.1.2021.11.11.0";
constexpr const char* memTotalReal = "1.3.6.1.4.1.2021.4.5.0";
constexpr const char* memAvailReal = "1.3.6.1.4.1.2021.4.6.0";
constexpr const char* ciscoCpu5min = "1.3.6.1.4.1.9.9.109.1.1.1.1.8";
constexpr const char* ciscoMemUsed = "1.3.6.1.4.1.9.9.48.1.1.1.5";
constexpr const char* ciscoMemFree = "1.3.6.1.4.1.9.9.48.1.1.1.6";

// UniFi access points
constexpr const char* unifiVapChannel = "1.3.6.1.4.1.41112.1.6.1.2.1.4";
constexpr const char* unifiVapEssid = "1.3.6.1.4.1.41112.1.6.1.2.1.6";
constexpr const char* unifiVapStations = "1.3.6.1.4.1.41112.1.6.1.2.1.8";
constexpr const char* unifiVapRadio = "1.3.6.1.4.1.41112.1.6.1.2.1.9";
constexpr const char* unifiVersion = "1.3.6.1.4.1.41112.1.6.3.6.0";

constexpr int classPowerSupply = 6;
constexpr int classFan = 7;
constexpr int classChassis = 3;

const std::string stateOK = "ok";
const std::string stateFailed = "Fehler";

std::string textAt(const std::map<std::int64_t, SNMPValue>& column, std::int64_t index) {
    const auto it = column.find(index);
    return it == column.end() ? std::string() : textOf(it->second);
}

std::optional<std::int64_t> intAt(const std::map<std::int64_t, SNMPValue>& column, std::int64_t index) {
    const auto it = column.find(index);
    return it == column.end() ? std::nullopt : integerOf(it->second);
}

// ENTITY-STATE operational state of a fan or power supply.
Component fromEntityState(std::string name, std::optional<std::int64_t> oper) {
    Component c{std::move(name), true, stateOK, std::nullopt};
    if (!oper) return c;
    switch (*oper) {
    case 2: c = {c.name, false, stateFailed, std::nullopt}; break;   // disabled
    case 4: c.state = "Test"; break;                                 // testing
    case 1: c.state = "unbekannt"; break;
    default: break;                                                   // enabled
    }
    return c;
}

// CISCO-ENVMON (and the small-business copy): 1 normal ... 6 notFunctioning; nothing for 5 notPresent.
std::optional<Component> fromCiscoState(std::string name, std::optional<std::int64_t> state) {
    if (!state) return std::nullopt;
    switch (*state) {
    case 1: return Component{std::move(name), true, stateOK, std::nullopt};
    case 2: return Component{std::move(name), false, "Warnung", std::nullopt};
    case 3: return Component{std::move(name), false, "kritisch", std::nullopt};
    case 4: return Component{std::move(name), false, "abgeschaltet", std::nullopt};
    case 5: return std::nullopt;
    default: return Component{std::move(name), false, stateFailed, std::nullopt};
    }
}

// FASTPATH box services state: 1 not present, 2 operational, 3 failed, 4 powering, 5 no power,
// 6 not powering, 7 incompatible.
std::optional<Component> fromBoxState(std::string name, std::optional<std::int64_t> state) {
    if (!state || *state == 1) return std::nullopt;
    if (*state == 2 || *state == 4) return Component{std::move(name), true, stateOK, std::nullopt};
    std::string text = stateFailed;
    if (*state == 5) text = "ohne Strom";
    if (*state == 6) text = "liefert keinen Strom";
    if (*state == 7) text = "inkompatibel";
    return Component{std::move(name), false, std::move(text), std::nullopt};
}

void readEntities(ReadSession& session, SwitchStatus& status) {
    const auto classes = byIndex(session.walk(entPhysicalClass));
    const auto& sensorTypes = session.walk(entPhySensorType);
    if (classes.empty() && sensorTypes.empty()) return;
    const auto names = byIndex(session.walk(entPhysicalName));
    const auto descrs = byIndex(session.walk(entPhysicalDescr));
    const auto nameOf = [&](std::int64_t index) {
        std::string name = textAt(names, index);
        if (name.empty()) name = textAt(descrs, index);
        if (name.empty()) name = "Sensor " + std::to_string(index);
        return name;
    };

    if (!classes.empty()) {
        std::optional<std::int64_t> chassis;
        for (const auto& [index, value] : classes)
            if (integerOf(value) == classChassis) {
                chassis = index;
                break;
            }
        if (!chassis) chassis = classes.begin()->first;
        const auto mfg = byIndex(session.walk(entPhysicalMfgName));
        const auto serials = byIndex(session.walk(entPhysicalSerialNum));
        const auto software = byIndex(session.walk(entPhysicalSoftwareRev));
        if (const auto vendor = textAt(mfg, *chassis); !vendor.empty()) status.vendor = vendor;
        status.serial = textAt(serials, *chassis);
        status.software = textAt(software, *chassis);
        if (status.software.empty()) status.software = textAt(byIndex(session.walk(entPhysicalFirmwareRev)), *chassis);
        for (const auto* column : {&serials, &software}) {
            std::string& field = column == &serials ? status.serial : status.software;
            for (const auto& [index, value] : *column) {
                if (!field.empty()) break;
                field = textOf(value);
            }
        }
    }

    // Sensors: value x 10^(3 (scale - 9)) / 10^precision.
    std::map<std::int64_t, double> celsius, rpm;
    std::map<std::int64_t, std::int64_t> sensorOper;
    if (!sensorTypes.empty()) {
        const auto scales = byIndex(session.walk(entPhySensorScale));
        const auto precisions = byIndex(session.walk(entPhySensorPrecision));
        const auto values = byIndex(session.walk(entPhySensorValue));
        const auto opers = byIndex(session.walk(entPhySensorOperStatus));
        for (const auto& [index, typeValue] : byIndex(sensorTypes)) {
            const auto type = integerOf(typeValue);
            const auto raw = intAt(values, index);
            if (!type || !raw) continue;
            const auto oper = intAt(opers, index).value_or(1);
            sensorOper[index] = oper;
            const double scale = std::pow(10.0, 3.0 * static_cast<double>(intAt(scales, index).value_or(9) - 9));
            const double precision = std::pow(10.0, -static_cast<double>(std::max<std::int64_t>(intAt(precisions, index).value_or(0), 0)));
            const double value = static_cast<double>(*raw) * scale * precision;
            if (*type == 8 && oper != 2) celsius[index] = value;  // celsius, not unavailable
            if (*type == 10) rpm[index] = value;                  // rpm
        }
    }
    for (const auto& [index, value] : celsius) status.temperatures.push_back({nameOf(index), value});

    const auto states = byIndex(session.walk(entStateOper));
    const auto stateOf = [&](std::int64_t index) { return intAt(states, index); };
    std::set<std::int64_t> fanDone;
    for (const auto& [index, value] : classes) {
        const auto cls = integerOf(value);
        if (cls == classFan) {
            Component fan = fromEntityState(nameOf(index), stateOf(index));
            if (const auto it = rpm.find(index); it != rpm.end()) {
                fan.rpm = it->second;
                if (sensorOper[index] == 3 && fan.ok) fan = {fan.name, false, stateFailed, fan.rpm};  // nonoperational
            } else if (!stateOf(index)) {
                continue;  // a fan that reports neither speed nor state says nothing
            }
            fanDone.insert(index);
            status.fans.push_back(std::move(fan));
        } else if (cls == classPowerSupply) {
            if (const auto oper = stateOf(index)) status.powerSupplies.push_back(fromEntityState(nameOf(index), oper));
        }
    }
    for (const auto& [index, speed] : rpm) {
        if (fanDone.count(index)) continue;
        const bool ok = sensorOper[index] == 1;
        status.fans.push_back({nameOf(index), ok, ok ? stateOK : stateFailed, speed});
    }
}

// "Core 0", "Core 1", ...: the per-core sensors of the processor.
bool isCoreSensor(const std::string& name) {
    return name.size() > 5 && name.starts_with("Core ") &&
           std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void readLMSensors(ReadSession& session, SwitchStatus& status) {
    const auto tempNames = byIndex(session.walk(lmTempDevice));
    if (!tempNames.empty()) {
        const auto values = byIndex(session.walk(lmTempValue));
        std::vector<SwitchStatus::Sensor> cores;
        for (const auto& [index, nameValue] : tempNames) {
            const auto milli = values.count(index) ? numberOf(values.at(index)) : std::nullopt;
            if (!milli) continue;
            SwitchStatus::Sensor sensor{textOf(nameValue), *milli / 1000.0};
            if (isCoreSensor(sensor.name)) cores.push_back(std::move(sensor));
            else status.temperatures.push_back(std::move(sensor));
        }
        if (!cores.empty()) status.coreTemperatures = std::move(cores);
    }
    if (status.fans.empty()) {
        const auto fanNames = byIndex(session.walk(lmFanDevice));
        if (fanNames.empty()) return;
        const auto values = byIndex(session.walk(lmFanValue));
        for (const auto& [index, nameValue] : fanNames) {
            const auto speed = values.count(index) ? numberOf(values.at(index)) : std::nullopt;
            if (speed && *speed > 0) status.fans.push_back({textOf(nameValue), true, stateOK, *speed});
        }
    }
}

void readFastpath(ReadSession& session, SwitchStatus& status) {
    if (status.fans.empty()) {
        const auto speeds = byIndex(session.walk(boxFanSpeed));
        for (const auto& [index, value] : byIndex(session.walk(boxFanState))) {
            auto fan = fromBoxState("Lüfter " + std::to_string(index), integerOf(value));
            if (!fan) continue;
            if (speeds.count(index)) fan->rpm = numberOf(speeds.at(index));
            status.fans.push_back(std::move(*fan));
        }
    }
    if (status.powerSupplies.empty()) {
        for (const auto& [index, value] : byIndex(session.walk(boxPowerState)))
            if (auto supply = fromBoxState("Netzteil " + std::to_string(index), integerOf(value)))
                status.powerSupplies.push_back(std::move(*supply));
    }
    if (status.temperatures.empty()) {
        for (const auto& [index, value] : byIndex(session.walk(boxTempValue)))
            if (const auto c = numberOf(value)) status.temperatures.push_back({"Sensor " + std::to_string(index), *c});
    }
}

void readCiscoComponents(ReadSession& session, std::vector<Component>& into, const char* descrColumn,
                         const char* stateColumn, const char* fallbackName) {
    if (!into.empty()) return;
    const auto descrs = byIndex(session.walk(descrColumn));
    for (const auto& [index, value] : byIndex(session.walk(stateColumn))) {
        std::string name = textAt(descrs, index);
        if (name.empty()) name = std::string(fallbackName) + " " + std::to_string(index);
        if (auto c = fromCiscoState(std::move(name), integerOf(value))) into.push_back(std::move(*c));
    }
}

void readCisco(ReadSession& session, SwitchStatus& status) {
    if (status.isCiscoSB) {
        readCiscoComponents(session, status.fans, ciscoSBFanDescr, ciscoSBFanState, "Lüfter");
        readCiscoComponents(session, status.powerSupplies, ciscoSBSupplyDescr, ciscoSBSupplyState, "Netzteil");
        return;
    }
    if (status.temperatures.empty()) {
        const auto descrs = byIndex(session.walk(ciscoTempDescr));
        for (const auto& [index, value] : byIndex(session.walk(ciscoTempValue))) {
            std::string name = textAt(descrs, index);
            if (name.empty()) name = "Sensor " + std::to_string(index);
            if (const auto c = numberOf(value)) status.temperatures.push_back({std::move(name), *c});
        }
    }
    readCiscoComponents(session, status.fans, ciscoFanDescr, ciscoFanState, "Lüfter");
    readCiscoComponents(session, status.powerSupplies, ciscoSupplyDescr, ciscoSupplyState, "Netzteil");
}

void readMikrotik(ReadSession& session, SwitchStatus& status) {
    const auto names = byIndex(session.walk(mikrotikGaugeName));
    if (names.empty()) return;
    const auto values = byIndex(session.walk(mikrotikGaugeValue));
    const auto units = byIndex(session.walk(mikrotikGaugeUnit));
    const bool noTemps = status.temperatures.empty(), noFans = status.fans.empty();
    for (const auto& [index, nameValue] : names) {
        const auto value = values.count(index) ? numberOf(values.at(index)) : std::nullopt;
        const auto unit = intAt(units, index);
        if (!value || !unit) continue;
        if (*unit == 1 && noTemps) status.temperatures.push_back({textOf(nameValue), *value});
        if (*unit == 2 && noFans) status.fans.push_back({textOf(nameValue), *value > 0, *value > 0 ? stateOK : stateFailed, *value});
    }
}

std::string bandOf(const std::string& radio, int channel) {
    const std::string r = lowered(radio);
    if (r == "ng" || r == "2g" || r.find("2.4") != std::string::npos) return "2,4 GHz";
    if (r == "na" || r == "5g" || r == "ac") return "5 GHz";
    if (r == "6e" || r == "6g") return "6 GHz";
    if (channel >= 1 && channel <= 14) return "2,4 GHz";
    if (channel >= 32 && channel <= 177) return "5 GHz";
    return radio;
}

}  // namespace

void readEnvironment(ReadSession& session, SwitchStatus& status, const Identity& identity) {
    readEntities(session, status);
    const auto enterprise = identity.enterprise.value_or(0);
    if (enterprise == 9) readCisco(session, status);
    if (enterprise == 14988) readMikrotik(session, status);
    if (enterprise == 4413 || enterprise == 4526 || enterprise == 41112) readFastpath(session, status);
    if (status.temperatures.empty() || status.fans.empty()) readLMSensors(session, status);
}

void readLoad(ReadSession& session, SwitchStatus& status, const Identity& identity) {
    std::vector<double> loads;
    for (const auto& [index, value] : session.walk(hrProcessorLoad))
        if (const auto load = numberOf(value)) loads.push_back(*load);
    if (!loads.empty()) {
        double sum = 0;
        for (const double l : loads) sum += l;
        status.cpuPercent = sum / static_cast<double>(loads.size());
        if (identity.computer) status.cpuCores = loads;
    }

    // Memory: the RAM row of hrStorage.
    const auto types = byIndex(session.walk(hrStorageType));
    for (const auto& [index, type] : types) {
        if (type.kind() != SNMPValue::Kind::oid || type.raw() != hrStorageRam) continue;
        const auto size = numberOf(byIndex(session.walk(hrStorageSize))[index]);
        const auto used = numberOf(byIndex(session.walk(hrStorageUsed))[index]);
        if (size && used && *size > 0) status.memoryPercent = *used / *size * 100.0;
        break;
    }

    if (!status.cpuPercent || !status.memoryPercent) {
        const auto ucd = session.get({ssCpuIdle, memTotalReal, memAvailReal});
        if (!status.cpuPercent)
            if (const auto idle = numberOf(ucd, ssCpuIdle)) status.cpuPercent = std::clamp(100.0 - *idle, 0.0, 100.0);
        const auto total = numberOf(ucd, memTotalReal), available = numberOf(ucd, memAvailReal);
        if (!status.memoryPercent && total && available && *total > 0)
            status.memoryPercent = (*total - *available) / *total * 100.0;
    }
    if (identity.enterprise == 9u) {
        if (!status.cpuPercent)
            for (const auto& [index, value] : session.walk(ciscoCpu5min))
                if ((status.cpuPercent = numberOf(value))) break;
        if (!status.memoryPercent) {
            const auto& usedPool = session.walk(ciscoMemUsed);
            const auto& freePool = session.walk(ciscoMemFree);
            if (!usedPool.empty() && !freePool.empty()) {
                const auto u = numberOf(usedPool.begin()->second), f = numberOf(freePool.begin()->second);
                if (u && f && *u + *f > 0) status.memoryPercent = *u / (*u + *f) * 100.0;
            }
        }
    }
}

void readWireless(ReadSession& session, SwitchStatus& status, const Identity& identity) {
    if (identity.enterprise != 41112u && lowered(status.description).find("unifi") == std::string::npos) return;
    const auto essids = byIndex(session.walk(unifiVapEssid));
    if (essids.empty()) return;
    const auto channels = byIndex(session.walk(unifiVapChannel));
    const auto stations = byIndex(session.walk(unifiVapStations));
    const auto radios = byIndex(session.walk(unifiVapRadio));
    for (const auto& [index, essid] : essids) {
        SwitchStatus::WLAN wlan;
        wlan.ssid = textOf(essid);
        wlan.channel = static_cast<int>(intAt(channels, index).value_or(0));
        wlan.clients = static_cast<int>(std::max<std::int64_t>(intAt(stations, index).value_or(0), 0));
        wlan.band = bandOf(textAt(radios, index), wlan.channel);
        status.wlans.push_back(std::move(wlan));
    }
    if (status.software.empty()) status.software = textOf(session.get({unifiVersion}), unifiVersion);
}

}  // namespace qv::switchread
