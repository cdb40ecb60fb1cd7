#include "NetCore/snmpdevices/UPSStatus.h"

#include "NetCore/snmpdevices/JSONFields.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

namespace jf = jsonfields;
using Json = nlohmann::json;

constexpr std::array<std::pair<UPSStatus::Source, std::string_view>, 7> sources = {{
    {UPSStatus::Source::online, "Netzbetrieb"},
    {UPSStatus::Source::battery, "Batteriebetrieb"},
    {UPSStatus::Source::bypass, "Bypass"},
    {UPSStatus::Source::boost, "Boost (Unterspannung)"},
    {UPSStatus::Source::reducer, "Buck (Überspannung)"},
    {UPSStatus::Source::off, "Ausgang aus"},
    {UPSStatus::Source::unknown, "unbekannt"},
}};

constexpr std::array<std::pair<UPSStatus::Battery, std::string_view>, 5> batteries = {{
    {UPSStatus::Battery::normal, "normal"},
    {UPSStatus::Battery::low, "schwach"},
    {UPSStatus::Battery::depleted, "leer"},
    {UPSStatus::Battery::fault, "Fehler / tauschen"},
    {UPSStatus::Battery::unknown, "unbekannt"},
}};

constexpr std::array<std::pair<UPSStatus::SelfTest, std::string_view>, 6> selfTests = {{
    {UPSStatus::SelfTest::passed, "passed"},
    {UPSStatus::SelfTest::warning, "warning"},
    {UPSStatus::SelfTest::failed, "failed"},
    {UPSStatus::SelfTest::aborted, "aborted"},
    {UPSStatus::SelfTest::running, "running"},
    {UPSStatus::SelfTest::none, "none"},
}};

template <class Table, class Key>
std::string_view textOf(const Table& table, Key key) {
    for (const auto& [k, text] : table)
        if (k == key) return text;
    return {};
}

template <class Key, class Table>
std::optional<Key> keyOf(const Table& table, std::string_view text) {
    for (const auto& [k, t] : table)
        if (t == text) return k;
    return std::nullopt;
}

}  // namespace

std::string_view UPSStatus::rawValue(Source s) { return textOf(sources, s); }
std::string_view UPSStatus::rawValue(Battery b) { return textOf(batteries, b); }
std::string_view UPSStatus::name(SelfTest t) { return textOf(selfTests, t); }
std::optional<UPSStatus::Source> UPSStatus::sourceNamed(std::string_view raw) { return keyOf<Source>(sources, raw); }
std::optional<UPSStatus::Battery> UPSStatus::batteryNamed(std::string_view raw) { return keyOf<Battery>(batteries, raw); }
std::optional<UPSStatus::SelfTest> UPSStatus::selfTestNamed(std::string_view n) { return keyOf<SelfTest>(selfTests, n); }

std::optional<double> UPSStatus::maxLoad() const {
    if (load.empty()) return std::nullopt;
    return *std::max_element(load.begin(), load.end());
}

Json UPSStatus::toJSON(ReadingDates dates) const {
    Json j = Json::object();
    j["protocolName"] = protocolName;
    j["manufacturer"] = manufacturer;
    j["model"] = model;
    j["source"] = std::string(rawValue(source));
    j["battery"] = std::string(rawValue(battery));
    jf::writeIf(j, "charge", charge);
    jf::writeIf(j, "runtimeMinutes", runtimeMinutes);
    jf::writeIf(j, "secondsOnBattery", secondsOnBattery);
    jf::writeIf(j, "batteryVoltage", batteryVoltage);
    jf::writeIf(j, "batteryTemperature", batteryTemperature);
    j["inputVoltage"] = jf::numbers(inputVoltage);
    jf::writeIf(j, "inputFrequency", inputFrequency);
    j["outputVoltage"] = jf::numbers(outputVoltage);
    j["outputCurrent"] = jf::numbers(outputCurrent);
    j["outputPowerW"] = jf::numbers(outputPowerW);
    jf::writeIf(j, "outputFrequency", outputFrequency);
    j["load"] = jf::numbers(load);
    j["alarmCount"] = alarmCount;
    j["alarms"] = alarms;
    jf::writeIf(j, "ratedVA", ratedVA);
    if (selfTest) j["selfTest"] = std::string(name(*selfTest));
    jf::writeDateIf(j, "batteryReplaced", batteryReplaced, dates);
    jf::writeDateIf(j, "batteryReplaceDue", batteryReplaceDue, dates);
    j["time"] = jf::dateValue(time, dates);
    return j;
}

std::optional<UPSStatus> UPSStatus::fromJSON(const Json& json, ReadingDates dates) {
    if (!json.is_object()) return std::nullopt;
    UPSStatus u;
    jf::read(json, "protocolName", u.protocolName);
    jf::read(json, "manufacturer", u.manufacturer);
    jf::read(json, "model", u.model);
    std::string sourceText, batteryText, selfTestText;
    jf::read(json, "source", sourceText);
    if (const auto s = sourceNamed(sourceText)) u.source = *s;
    jf::read(json, "battery", batteryText);
    if (const auto b = batteryNamed(batteryText)) u.battery = *b;
    jf::read(json, "charge", u.charge);
    jf::read(json, "runtimeMinutes", u.runtimeMinutes);
    jf::read(json, "secondsOnBattery", u.secondsOnBattery);
    jf::read(json, "batteryVoltage", u.batteryVoltage);
    jf::read(json, "batteryTemperature", u.batteryTemperature);
    jf::read(json, "inputVoltage", u.inputVoltage);
    jf::read(json, "inputFrequency", u.inputFrequency);
    jf::read(json, "outputVoltage", u.outputVoltage);
    jf::read(json, "outputCurrent", u.outputCurrent);
    jf::read(json, "outputPowerW", u.outputPowerW);
    jf::read(json, "outputFrequency", u.outputFrequency);
    jf::read(json, "load", u.load);
    jf::read(json, "alarmCount", u.alarmCount);
    jf::read(json, "alarms", u.alarms);
    jf::read(json, "ratedVA", u.ratedVA);
    jf::read(json, "selfTest", selfTestText);
    u.selfTest = selfTestNamed(selfTestText);
    jf::readDate(json, "batteryReplaced", u.batteryReplaced, dates);
    jf::readDate(json, "batteryReplaceDue", u.batteryReplaceDue, dates);
    jf::readDate(json, "time", u.time, dates);
    return u;
}

}  // namespace qv
