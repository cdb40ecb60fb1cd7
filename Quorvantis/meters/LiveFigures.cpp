#include "Quorvantis/meters/LiveFigures.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/DurationString.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/MeasureUnit.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

std::optional<double> liveFigureAt(const MeterValues& values, int address) {
    auto it = values.find(address);
    if (it == values.end() || !std::isfinite(it->second)) return std::nullopt;
    return it->second;
}

std::optional<StatusLevel> liveLevelBy(std::optional<double> value, double warnAbove, double badAbove) {
    if (!value) return std::nullopt;
    if (*value > badAbove) return StatusLevel::bad;
    if (*value > warnAbove) return StatusLevel::warn;
    return StatusLevel::ok;
}

std::optional<StatusLevel> liveWorseLevel(std::optional<StatusLevel> a, std::optional<StatusLevel> b) {
    if (!a) return b;
    if (!b) return a;
    return static_cast<int>(*a) >= static_cast<int>(*b) ? a : b;
}

KPITileFigure liveTile(std::string title, const FormattedValue& value, std::string caption = {}) {
    KPITileFigure tile;
    tile.title = std::move(title);
    tile.number = value.value;
    tile.unit = value.unit;
    tile.caption = std::move(caption);
    return tile;
}

}  // namespace

KPITileFigure::Tint KPITileFigure::color() const {
    if (highlight) return *highlight == AlarmSeverity::alarm ? Tint::red : Tint::orange;
    return level == StatusLevel::bad ? Tint::red : Tint::primary;
}

KPITileFigure::Tint KPITileFigure::borderColor() const {
    if (highlight) return *highlight == AlarmSeverity::alarm ? Tint::red : Tint::orange;
    if (level == StatusLevel::bad) return Tint::red;
    if (level == StatusLevel::warn) return Tint::orange;
    return Tint::clear;
}

const char* LiveFigures::rawValue(MinMaxSource source) {
    return source == MinMaxSource::device ? "Gerät" : "Seit Verbindung";
}

std::optional<MinMaxSource> LiveFigures::fromRaw(const std::string& raw) {
    if (raw == rawValue(MinMaxSource::device)) return MinMaxSource::device;
    if (raw == rawValue(MinMaxSource::app)) return MinMaxSource::app;
    return std::nullopt;
}

MinMaxSource LiveFigures::storedSource() {
    const auto stored = UserDefaults::standard().get(sourceKey);
    if (stored && stored->is_string())
        if (auto source = fromRaw(stored->get<std::string>())) return *source;
    return MinMaxSource::device;
}

void LiveFigures::storeSource(MinMaxSource source) {
    UserDefaults::standard().set(sourceKey, std::string(rawValue(source)));
}

MinMaxSource LiveFigures::effectiveSource(bool janitzaNative, MinMaxSource stored) {
    return janitzaNative ? stored : MinMaxSource::app;
}

std::optional<LiveFigures::PhaseMax> LiveFigures::maxPhaseCurrent(const MeterValues& values) {
    std::optional<PhaseMax> best;
    for (int address : {19012, 19014, 19016}) {
        auto value = liveFigureAt(values, address);
        if (!value) continue;
        if (!best || *value > best->value) best = PhaseMax{address, (address - 19012) / 2 + 1, *value};
    }
    return best;
}

std::optional<double> LiveFigures::powerFactor(const MeterValues& values) {
    auto p = liveFigureAt(values, 19026);
    auto s = liveFigureAt(values, 19034);
    if (!p || !s || *s <= 1.0) return std::nullopt;
    return std::abs(*p) / *s;
}

std::optional<StatusLevel> LiveFigures::starPointLevel(const MeterValues& values) {
    return liveWorseLevel(liveLevelBy(liveFigureAt(values, 90004), 1.0, 3.0),
                          liveLevelBy(liveFigureAt(values, 90000), 1.0, 2.0));
}

std::array<KPITileFigure, 7> LiveFigures::tiles(const DeviceMonitor& monitor) {
    const auto& values = monitor.values();
    const auto& alarms = monitor.alarms();
    auto at = [&](int address) { return liveFigureAt(values, address); };

    auto power = liveTile("Wirkleistung Σ", ValueFormatter::format(at(19026), MeasureUnit::watt));
    power.highlight = alarms.severity(19026);

    auto apparent = liveTile("Scheinleistung Σ", ValueFormatter::format(at(19034), MeasureUnit::voltAmpere),
                             "Q Σ " + ValueFormatter::string(at(19042), MeasureUnit::var_));

    const auto phaseMax = maxPhaseCurrent(values);
    auto current = liveTile("Strom max",
                            ValueFormatter::format(phaseMax ? std::optional(phaseMax->value) : std::nullopt,
                                                   MeasureUnit::ampere));
    if (phaseMax) {
        current.caption = "auf L" + std::to_string(phaseMax->phase) + " · N " +
                          ValueFormatter::string(at(19018), MeasureUnit::ampere);
        current.highlight = alarms.severity(phaseMax->address);
    }

    auto frequency = liveTile("Frequenz", ValueFormatter::format(at(19050), MeasureUnit::hertz),
                              "Drehfeld " + ValueFormatter::format(at(19052), MeasureUnit::none, "Drehfeld").value);
    frequency.highlight = alarms.severity(19050);

    auto factor = at(826);
    if (!factor) factor = powerFactor(values);
    const auto reactive = at(19042);
    auto cosPhi = liveTile("cos φ Σ", ValueFormatter::format(factor, MeasureUnit::none),
                           reactive && *reactive < 0 ? "kapazitiv" : "induktiv");

    const auto unbalance = at(90000);
    auto starPoint = liveTile("Sternpunkt", ValueFormatter::format(at(802), MeasureUnit::volt),
                              unbalance ? "Unsymmetrie " + AppLocale::formatNumber(*unbalance, 2) + " %" : "");
    starPoint.level = starPointLevel(values);

    KPITileFigure alarmTile;
    alarmTile.title = "Alarme";
    if (alarms.activeCount() > 0) {
        alarmTile.number = std::to_string(alarms.activeCount());
        alarmTile.unit = "aktiv";
        alarmTile.caption = alarms.commLost() ? "Kommunikation!" : "siehe Tab Alarme";
        alarmTile.level = StatusLevel::bad;
    } else {
        int enabled = 0;
        for (const auto& rule : alarms.config().rules) enabled += rule.enabled ? 1 : 0;
        alarmTile.number = "OK";
        alarmTile.caption = std::to_string(enabled) + " Regeln aktiv";
        alarmTile.level = StatusLevel::ok;
    }
    return {power, apparent, current, frequency, cosPhi, starPoint, alarmTile};
}

std::vector<LiveFigures::TrendPoint> LiveFigures::sparkline(const DeviceMonitor& monitor, Clock::WallTime now) {
    std::vector<TrendPoint> out;
    if (!monitor.history().count(19026)) return out;
    const auto slot = std::chrono::seconds(std::max<long>(static_cast<long>(std::ceil(sparklineWindow / 200)), 1));
    const auto start = now - std::chrono::seconds(static_cast<long>(sparklineWindow));
    double sum = 0;
    int n = 0;
    Clock::WallTime current{};
    for (const Sample& sample : monitor.history().at(19026)) {
        if (sample.date < start || !std::isfinite(sample.value)) continue;
        const auto since = sample.date.time_since_epoch();
        const Clock::WallTime bucket(since - since % slot);
        if (n > 0 && bucket != current) {
            out.push_back({current, sum / n});
            sum = 0;
            n = 0;
        }
        current = bucket;
        sum += sample.value;
        ++n;
    }
    if (n > 0) out.push_back({current, sum / n});
    return out;
}

std::optional<std::string> LiveFigures::staleNotice(const DeviceMonitor& monitor, Clock::WallTime now) {
    const auto offline = monitor.offlineText();
    if (!offline || monitor.values().empty()) return std::nullopt;
    if (offline->starts_with("getrennt")) return *offline + " – grau: letzte Werte, zählen in keine Summe";
    const auto last = monitor.lastUpdate();
    return *offline + " – grau: letzte Werte von " + (last ? DeviceMonitor::sinceText(*last, now) : "–");
}

std::string LiveFigures::emptyTitle(const DeviceMonitor& monitor) {
    return monitor.status().state == MeterStatus::State::connecting ? "Verbinde …" : "Nicht verbunden";
}

bool LiveFigures::offersConnect(const DeviceMonitor& monitor) {
    // In client mode isRunning() answers with what the server reports.
    return !monitor.isRunning();
}

std::string LiveFigures::phasorTitle(const MeterValues& values) {
    return values.contains(90010) ? "Zeiger / Sternpunkt (berechnet)" : "Zeiger / Sternpunkt";
}

std::vector<LiveFigures::Line> LiveFigures::phasorLines(const MeterValues& values) {
    auto at = [&](int address) { return liveFigureAt(values, address); };
    const auto unbalanceI = at(90002);
    std::vector<Line> lines{
        {"U0", ValueFormatter::string(at(802), MeasureUnit::volt)},
        {"I2/I1", unbalanceI ? AppLocale::formatNumber(*unbalanceI, 1) + " %" : std::string(ValueFormatter::missing)},
        {"I N ber.", ValueFormatter::string(at(19018), MeasureUnit::ampere)},
    };
    const auto measured = at(10085);
    if (measured && *measured > DeviceMonitor::neutralThreshold)
        lines.push_back({"I4 gem.", ValueFormatter::string(measured, MeasureUnit::ampere)});
    return lines;
}

std::vector<LiveFigures::Line> LiveFigures::energyLines(const MeterValues& values) {
    auto at = [&](int address) { return liveFigureAt(values, address); };
    std::vector<Line> lines{{"Bezug", ValueFormatter::string(at(19068), MeasureUnit::wattHour)}};
    const auto exported = at(19076);
    if (exported && *exported > 0)
        lines.push_back({"Lieferung", ValueFormatter::string(exported, MeasureUnit::wattHour)});
    lines.push_back({"Blind ind.", ValueFormatter::string(at(19100), MeasureUnit::varHour)});
    return lines;
}

std::vector<LiveFigures::SubMeterRow> LiveFigures::subMeterRows(const std::vector<SubMeter>& meters,
                                                                const MeterValues& values, Clock::WallTime now) {
    std::vector<SubMeterRow> rows;
    for (const auto& meter : meters) {
        const auto current = liveFigureAt(values, subMeterAddress(meter.quantity));
        SubMeterRow row{meter.name, meter.isRunning(), "—", std::nullopt};
        if (const auto energy = meter.energy(current))
            row.energy = ValueFormatter::energy(*energy, subMeterUnit(meter.quantity));
        if (const auto cost = meter.cost(current)) {
            const auto end = meter.stoppedAt.value_or(now);
            const double seconds = std::chrono::duration<double>(end - meter.start).count();
            row.caption = durationString(seconds, " d ") + " · " + AppLocale::formatEuro(*cost);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qv
