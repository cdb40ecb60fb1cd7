#pragma once
// One UPS reading: source, battery, charge, runtime, voltages, load, self-test and alarms.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/Clock.h"

namespace qv {

struct UPSStatus {
    // Raw values (also the JSON form): "Netzbetrieb", "Batteriebetrieb", "Bypass",
    // "Boost (Unterspannung)", "Buck (Überspannung)", "Ausgang aus", "unbekannt".
    enum class Source { online, battery, bypass, boost, reducer, off, unknown };
    // "normal", "schwach", "leer", "Fehler / tauschen", "unbekannt".
    enum class Battery { normal, low, depleted, fault, unknown };
    // JSON: the case name.
    enum class SelfTest { passed, warning, failed, aborted, running, none };

    static std::string_view rawValue(Source source);
    static std::string_view rawValue(Battery battery);
    static std::string_view name(SelfTest result);
    static std::optional<Source> sourceNamed(std::string_view raw);  // by raw value
    static std::optional<Battery> batteryNamed(std::string_view raw);
    static std::optional<SelfTest> selfTestNamed(std::string_view name);

    std::string protocolName;  // the protocol it was read with
    std::string manufacturer;
    std::string model;
    Source source = Source::unknown;
    Battery battery = Battery::unknown;
    std::optional<double> charge;            // percent
    std::optional<double> runtimeMinutes;
    std::optional<double> secondsOnBattery;
    std::optional<double> batteryVoltage;
    std::optional<double> batteryTemperature;  // °C
    std::vector<double> inputVoltage;         // one per phase
    std::optional<double> inputFrequency;     // Hz
    std::vector<double> outputVoltage;
    std::vector<double> outputCurrent;
    std::vector<double> outputPowerW;
    std::optional<double> outputFrequency;
    std::vector<double> load;                 // percent per output phase
    int alarmCount = 0;
    std::vector<std::string> alarms;
    std::optional<double> ratedVA;
    std::optional<SelfTest> selfTest;
    std::optional<Clock::WallTime> batteryReplaced;
    std::optional<Clock::WallTime> batteryReplaceDue;
    Clock::WallTime time = clock().now();

    bool operator==(const UPSStatus&) const = default;

    std::optional<double> maxLoad() const;  // the highest of `load`
    bool onBattery() const { return source == Source::battery; }

    nlohmann::json toJSON(ReadingDates dates = ReadingDates::referenceSeconds) const;
    // Tolerant: a bad member keeps its default. Nothing only when `json` is not an object.
    static std::optional<UPSStatus> fromJSON(const nlohmann::json& json,
                                             ReadingDates dates = ReadingDates::referenceSeconds);
};

}  // namespace qv
