#include "core/limits/LimitSet.h"

#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/limits/ShortestDecimal.h"

namespace qv {

namespace {

using F = LimitSet::Field;

const std::array<F, LimitSet::fieldCount> table = {{
    {"nominalVolt", &LimitSet::nominalVolt, 230, 100, 500},
    {"nominalHertz", &LimitSet::nominalHertz, 50, 45, 65},
    {"rcdTrip", &LimitSet::rcdTrip, 0.03, 0.006, 1},
    {"loadWarn", &LimitSet::loadWarn, 80, 1, 300},
    {"loadBad", &LimitSet::loadBad, 100, 1, 300},
    {"voltWarn", &LimitSet::voltWarn, 0.06, 0.005, 0.5},
    {"voltBad", &LimitSet::voltBad, 0.1, 0.005, 0.5},
    {"voltMin", &LimitSet::voltMin, 100, 1, 400},
    {"hertzWarn", &LimitSet::hertzWarn, 0.2, 0.01, 5},
    {"hertzBad", &LimitSet::hertzBad, 0.5, 0.01, 5},
    {"rcmWarn", &LimitSet::rcmWarn, 0.5, 0.05, 1},
    {"rcmBad", &LimitSet::rcmBad, 0.7, 0.05, 1},
    {"imbalanceWarn", &LimitSet::imbalanceWarn, 30, 1, 100},
    {"neutralMinPhase", &LimitSet::neutralMinPhase, 1, 0, 100},
    {"starWarn", &LimitSet::starWarn, 3, 0.1, 50},
    {"starBad", &LimitSet::starBad, 5, 0.1, 50},
    {"powerFactorWarn", &LimitSet::powerFactorWarn, 0.9, 0.1, 1},
    {"upsRuntimeMinutes", &LimitSet::upsRuntimeMinutes, 10, 0, 600},
    {"uplinkWarn", &LimitSet::uplinkWarn, 70, 1, 100},
    {"uplinkBad", &LimitSet::uplinkBad, 90, 1, 100},
    {"cpuWarn", &LimitSet::cpuWarn, 75, 1, 100},
    {"cpuBad", &LimitSet::cpuBad, 90, 1, 100},
    {"poeWarn", &LimitSet::poeWarn, 85, 1, 100},
    {"poeBad", &LimitSet::poeBad, 95, 1, 100},
    {"pingLatencyMs", &LimitSet::pingLatencyMs, 50, 1, 10000},
    {"pingLossPercent", &LimitSet::pingLossPercent, 10, 1, 100},
    {"deviceTempC", &LimitSet::deviceTempC, 70, 20, 150},
    {"serverTempWarn", &LimitSet::serverTempWarn, 80, 30, 120},
    {"serverTempBad", &LimitSet::serverTempBad, 85, 30, 120},
    {"serverDiskWarn", &LimitSet::serverDiskWarn, 90, 1, 100},
    {"serverDiskBad", &LimitSet::serverDiskBad, 97, 1, 100},
    {"serverRAMWarn", &LimitSet::serverRAMWarn, 90, 1, 100},
}};

// Range test of one field: finite and within [low, high], else the default with one message.
void range(LimitSet& set, std::string_view name, std::vector<std::string>& messages) {
    const F& f = *LimitSet::field(name);
    double& v = set.*f.member;
    if (std::isfinite(v) && f.low <= v && v <= f.high) return;
    messages.push_back(std::string(f.name) + " " + shortestDecimal(v) + " außerhalb " + shortestDecimal(f.low) +
                       "…" + shortestDecimal(f.high));
    v = f.defaultValue;
}

// Warning/alarm pair: the warning must lie below the alarm, else both fall back to their defaults.
void pair(LimitSet& set, std::string_view label, std::string_view warnName, std::string_view badName,
          std::vector<std::string>& messages) {
    const F& w = *LimitSet::field(warnName);
    const F& b = *LimitSet::field(badName);
    double& warn = set.*w.member;
    double& bad = set.*b.member;
    if (!(warn >= bad)) return;
    messages.push_back(std::string(label) + ": Warnung " + shortestDecimal(warn) + " nicht unter Fehler " +
                       shortestDecimal(bad));
    warn = w.defaultValue;
    bad = b.defaultValue;
}

// A value the caller has: present and a number. NaN is judged like no value at all.
bool judged(const std::optional<double>& v) { return v.has_value() && !std::isnan(*v); }

// Absolute thresholds, reached at equality.
LimitLevel fromEquality(double v, double warn, double bad) {
    if (v >= bad) return LimitLevel::bad;
    if (v >= warn) return LimitLevel::warn;
    return LimitLevel::ok;
}

}  // namespace

LimitSet::Reporter LimitSet::report = &LimitSet::defaultReport;

const std::array<LimitSet::Field, LimitSet::fieldCount>& LimitSet::fields() { return table; }

const LimitSet::Field* LimitSet::field(std::string_view name) {
    for (const auto& f : table)
        if (f.name == name) return &f;
    return nullptr;
}

bool LimitSet::operator==(const LimitSet& other) const {
    for (const auto& f : table)
        if (!(this->*f.member == other.*f.member)) return false;
    return true;
}

bool LimitSet::allFinite() const {
    for (const auto& f : table)
        if (!std::isfinite(this->*f.member)) return false;
    return true;
}

std::vector<std::string> LimitSet::sanitize() {
    std::vector<std::string> m;
    for (auto name : {"nominalVolt", "nominalHertz", "rcdTrip", "loadWarn", "loadBad"}) range(*this, name, m);
    pair(*this, "Last", "loadWarn", "loadBad", m);
    range(*this, "voltWarn", m);
    range(*this, "voltBad", m);
    pair(*this, "Spannung", "voltWarn", "voltBad", m);
    range(*this, "voltMin", m);
    if (nominalVolt <= voltMin) {
        m.push_back("voltMin " + shortestDecimal(voltMin) + " nicht unter nominalVolt " + shortestDecimal(nominalVolt));
        voltMin = nominalVolt > 100 ? 100 : 0.4 * nominalVolt;
    }
    range(*this, "hertzWarn", m);
    range(*this, "hertzBad", m);
    pair(*this, "Frequenz", "hertzWarn", "hertzBad", m);
    range(*this, "rcmWarn", m);
    range(*this, "rcmBad", m);
    pair(*this, "Differenzstrom", "rcmWarn", "rcmBad", m);
    range(*this, "imbalanceWarn", m);
    range(*this, "neutralMinPhase", m);
    range(*this, "starWarn", m);
    range(*this, "starBad", m);
    pair(*this, "Sternpunkt", "starWarn", "starBad", m);
    range(*this, "powerFactorWarn", m);
    range(*this, "upsRuntimeMinutes", m);
    range(*this, "uplinkWarn", m);
    range(*this, "uplinkBad", m);
    pair(*this, "Uplink", "uplinkWarn", "uplinkBad", m);
    range(*this, "cpuWarn", m);
    range(*this, "cpuBad", m);
    pair(*this, "CPU", "cpuWarn", "cpuBad", m);
    range(*this, "poeWarn", m);
    range(*this, "poeBad", m);
    pair(*this, "PoE", "poeWarn", "poeBad", m);
    range(*this, "pingLatencyMs", m);
    range(*this, "pingLossPercent", m);
    range(*this, "deviceTempC", m);
    range(*this, "serverTempWarn", m);
    range(*this, "serverTempBad", m);
    pair(*this, "Server-Temperatur", "serverTempWarn", "serverTempBad", m);
    range(*this, "serverDiskWarn", m);
    range(*this, "serverDiskBad", m);
    pair(*this, "Server-Platte", "serverDiskWarn", "serverDiskBad", m);
    range(*this, "serverRAMWarn", m);
    return m;
}

void LimitSet::defaultReport(const std::vector<std::string>& messages) {
    std::string line = "Grenzwerte: ";
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) line += "; ";
        line += messages[i];
    }
    line += " – dort gilt der Standardwert";
    std::cout << line << std::endl;
}

std::optional<LimitSet> LimitSet::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    LimitSet set;
    for (const auto& f : table) {
        const auto it = value.find(std::string(f.name));
        if (it == value.end() || !it->is_number()) continue;
        const double v = it->get<double>();
        if (std::isfinite(v)) set.*f.member = v;
    }
    const auto messages = set.sanitize();
    if (!messages.empty() && report) report(messages);
    return set;
}

nlohmann::json LimitSet::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& f : table) object[std::string(f.name)] = this->*f.member;
    return object;
}

LimitLevel LimitSet::load(std::optional<double> percent) const {
    if (!judged(percent)) return LimitLevel::none;
    return fromEquality(*percent, loadWarn, loadBad);
}

LimitLevel LimitSet::volt(std::optional<double> volts) const {
    if (!judged(volts)) return LimitLevel::none;
    if (*volts < voltMin) return LimitLevel::bad;
    const double d = std::fabs(*volts - nominalVolt) / nominalVolt;
    if (d > voltBad) return LimitLevel::bad;
    if (d > voltWarn) return LimitLevel::warn;
    return LimitLevel::ok;
}

LimitLevel LimitSet::hertz(std::optional<double> value) const {
    if (!judged(value)) return LimitLevel::none;
    const double d = std::fabs(*value - nominalHertz);
    if (d > hertzBad) return LimitLevel::bad;
    if (d > hertzWarn) return LimitLevel::warn;
    return LimitLevel::ok;
}

LimitLevel LimitSet::rcm(std::optional<double> amps) const {
    if (!judged(amps)) return LimitLevel::none;
    return fromEquality(*amps, rcdTrip * rcmWarn, rcdTrip * rcmBad);
}

LimitLevel LimitSet::imbalance(std::optional<double> percent) const {
    if (!judged(percent)) return LimitLevel::none;
    return *percent > imbalanceWarn ? LimitLevel::warn : LimitLevel::ok;
}

LimitLevel LimitSet::neutral(std::optional<double> amps, double maxPhase) const {
    if (!judged(amps)) return LimitLevel::none;
    return *amps > maxPhase && maxPhase > neutralMinPhase ? LimitLevel::warn : LimitLevel::ok;
}

LimitLevel LimitSet::starPoint(std::optional<double> volts) const {
    if (!judged(volts)) return LimitLevel::none;
    return fromEquality(*volts, starWarn, starBad);
}

LimitLevel LimitSet::powerFactor(std::optional<double> factor) const {
    if (!judged(factor)) return LimitLevel::none;
    return *factor < powerFactorWarn ? LimitLevel::warn : LimitLevel::ok;
}

LimitLevel LimitSet::uplink(std::optional<double> percent) const {
    if (!judged(percent)) return LimitLevel::none;
    return fromEquality(*percent, uplinkWarn, uplinkBad);
}

LimitLevel LimitSet::cpu(std::optional<double> percent) const {
    if (!judged(percent)) return LimitLevel::none;
    return fromEquality(*percent, cpuWarn, cpuBad);
}

LimitLevel LimitSet::poe(std::optional<double> percent) const {
    if (!judged(percent)) return LimitLevel::none;
    return fromEquality(*percent, poeWarn, poeBad);
}

bool LimitSet::upsRuntimeLow(std::optional<double> minutes) const {
    return judged(minutes) && *minutes < upsRuntimeMinutes;
}

LimitLevel LimitSet::server(std::optional<double> cpuTemp, std::optional<double> diskPercent,
                            std::optional<double> ramPercent, bool undervoltage, bool throttled) const {
    const double minusInfinity = -HUGE_VAL;
    const double temp = judged(cpuTemp) ? *cpuTemp : minusInfinity;
    const double disk = judged(diskPercent) ? *diskPercent : minusInfinity;
    const double ram = judged(ramPercent) ? *ramPercent : minusInfinity;
    if (temp >= serverTempBad) return LimitLevel::bad;
    if (undervoltage) return LimitLevel::bad;
    if (disk >= serverDiskBad) return LimitLevel::bad;
    if (temp >= serverTempWarn) return LimitLevel::warn;
    if (throttled) return LimitLevel::warn;
    if (disk >= serverDiskWarn) return LimitLevel::warn;
    if (ram >= serverRAMWarn) return LimitLevel::warn;
    return LimitLevel::ok;
}

ScopedLimitReport::ScopedLimitReport(LimitSet::Reporter reporter) : previous_(std::move(LimitSet::report)) {
    LimitSet::report = std::move(reporter);
}

ScopedLimitReport::~ScopedLimitReport() { LimitSet::report = std::move(previous_); }

}  // namespace qv
