#include "NetCore/snmpdevices/UPSStatus.h"

#include "NetCore/snmpdevices/ReadingFields.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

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

namespace {

using U = UPSStatus;
using readingfields::number;

JSONFields<U> upsFields(JSONDate date) {
    return {
        {"protocolName", &U::protocolName},
        {"manufacturer", &U::manufacturer},
        {"model", &U::model},
        {"source", &U::source, JSONEnum<U::Source>(sources)},
        {"battery", &U::battery, JSONEnum<U::Battery>(batteries)},
        {"charge", &U::charge, number},
        {"runtimeMinutes", &U::runtimeMinutes, number},
        {"secondsOnBattery", &U::secondsOnBattery, number},
        {"batteryVoltage", &U::batteryVoltage, number},
        {"batteryTemperature", &U::batteryTemperature, number},
        {"inputVoltage", &U::inputVoltage, number},
        {"inputFrequency", &U::inputFrequency, number},
        {"outputVoltage", &U::outputVoltage, number},
        {"outputCurrent", &U::outputCurrent, number},
        {"outputPowerW", &U::outputPowerW, number},
        {"outputFrequency", &U::outputFrequency, number},
        {"load", &U::load, number},
        {"alarmCount", &U::alarmCount},
        {"alarms", &U::alarms},
        {"ratedVA", &U::ratedVA, number},
        {"selfTest", &U::selfTest, JSONEnum<U::SelfTest>(selfTests)},
        {"batteryReplaced", &U::batteryReplaced, date},
        {"batteryReplaceDue", &U::batteryReplaceDue, date},
        {"time", &U::time, date},
    };
}

}  // namespace

Json UPSStatus::toJSON(ReadingDates dates) const { return readingfields::forDates<upsFields>(dates).write<Json>(*this); }

std::optional<UPSStatus> UPSStatus::fromJSON(const Json& json, ReadingDates dates) {
    return readingfields::forDates<upsFields>(dates).read(json);
}

}  // namespace qv
