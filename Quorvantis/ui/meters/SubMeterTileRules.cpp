#include "Quorvantis/ui/meters/SubMeterTileRules.h"

#include <chrono>
#include <optional>

#include "Quorvantis/base/DurationString.h"
#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"

namespace qv::submetertile {

namespace {
std::optional<double> subMeterTileReading(const SubMeter& meter, const MeterValues& values) {
    const auto found = values.find(subMeterAddress(meter.quantity));
    if (found == values.end()) return std::nullopt;
    return found->second;
}
}  // namespace

Figures figures(const SubMeter& meter, const MeterValues& values, bool online, Clock::WallTime now) {
    Figures out;
    out.running = meter.isRunning();
    out.dot = !out.running ? Dot::grey : online ? Dot::green : Dot::orange;
    out.quantity = std::string(subMeterLabel(meter.quantity));
    out.note = meter.baselineNote;

    const auto current = subMeterTileReading(meter, values);
    const auto energy = meter.energy(current);
    const auto cost = meter.cost(current);
    const bool countsWattHours = subMeterUnit(meter.quantity) == "Wh";
    if (energy) {
        out.value = ValueFormatter::energy(*energy, subMeterUnit(meter.quantity));
    } else {
        out.waiting = true;
        out.value = online ? onlineWaiting : offlineWaiting;
    }

    const auto end = meter.stoppedAt.value_or(now);
    const double elapsed = std::chrono::duration<double>(end - meter.start).count();
    const double hours = elapsed / 3600;
    out.rows.push_back({"Start", AppLocale::formatDateTime(meter.start)});
    if (meter.stoppedAt) out.rows.push_back({"Gestoppt", AppLocale::formatDateTime(*meter.stoppedAt)});
    // Running time in the sub-meter views' day unit (" T ").
    out.rows.push_back({"Laufzeit", durationString(elapsed)});
    if (energy && hours > 0.01 && countsWattHours)
        out.rows.push_back({"Ø Leistung", ValueFormatter::string(*energy / hours, MeasureUnit::watt, "")});
    if (cost) out.rows.push_back({"Kosten", AppLocale::formatEuro(*cost), true});
    return out;
}

std::vector<std::pair<std::string, Action>> menu(bool running) {
    std::vector<std::pair<std::string, Action>> entries = {{"Bearbeiten …", Action::edit},
                                                           {"Neu starten (ab jetzt)", Action::restart}};
    if (running) entries.push_back({"Stoppen", Action::stop});
    entries.push_back({"Löschen", Action::remove});
    return entries;
}

std::string deleteTitle(const std::string& name) { return "„" + name + "“ löschen?"; }

SubMeter proposed(std::size_t count, Clock::WallTime now) {
    SubMeter meter;
    meter.id = SubMeter::newID();
    meter.name = "Zähler " + std::to_string(count + 1);
    meter.quantity = SubMeterQuantity::activeImport;
    meter.start = now;
    return meter;
}

}  // namespace qv::submetertile
