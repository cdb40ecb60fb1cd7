#include "Quorvantis/power/PowerOverviewRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/foundation/AppLocale.h"
#include "core/foundation/CountText.h"
#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/MeterStatus.h"

namespace qv {

namespace PowerCardRules {

double phaseFraction(double current, double scale) {
    const double r = scale > 0 ? current / scale : 1;
    return std::clamp(r, 0.0, 1.0);
}

Tint phaseTint(double current, double scale, bool neutral) {
    const double r = scale > 0 ? current / scale : 1;
    if (r > 0.9) return Tint::red;
    if (r > 0.75) return Tint::orange;
    return neutral ? Tint::purple : Tint::accent;
}

double meterScale(std::optional<double> ratingAmps, const std::vector<double>& currents) {
    if (ratingAmps) return *ratingAmps;
    double highest = 0;
    for (double c : currents) highest = std::max(highest, c);
    return std::max(highest * 1.2, 32.0);
}

double rackScale(std::optional<double> ratingAmps) { return ratingAmps ? *ratingAmps : 400; }

bool meterIsSimulated(const Device& device) {
    return device.kind == ConnectionKind::demo || device.host == "127.0.0.1";
}

std::optional<StatusLevel> meterLevel(const MeterStatus& status, int activeAlarms) {
    if (status.state != MeterStatus::State::online) return std::nullopt;
    return activeAlarms > 0 ? StatusLevel::bad : StatusLevel::ok;
}

std::string meterStatusLine(const MeterStatus& status) {
    switch (status.state) {
    case MeterStatus::State::idle: return "getrennt";
    case MeterStatus::State::connecting: return "connecting";
    case MeterStatus::State::online: return "online";
    case MeterStatus::State::error: return "error(\"" + status.message + "\")";
    }
    return {};
}

std::string alarmLine(int activeAlarms) {
    return activeAlarms >= 1 ? countText(activeAlarms, "aktiver Alarm", "aktive Alarme") : std::string();
}

std::string voltageLine(double l1, double l2, double l3, double hertz) {
    return AppLocale::formatNumber(l1, 0) + "/" + AppLocale::formatNumber(l2, 0) + "/" + AppLocale::formatNumber(l3, 0) +
           " V · " + AppLocale::formatNumber(hertz, 2) + " Hz";
}

std::string phaseAmpsText(double amps) {
    return AppLocale::formatNumber(amps, 1) + " A";
}

bool rackIsLive(double ageSeconds) { return ageSeconds < 10; }

StatusLevel rackLevel(double ageSeconds, std::size_t problems) {
    if (!rackIsLive(ageSeconds)) return StatusLevel::bad;
    return problems > 0 ? StatusLevel::warn : StatusLevel::ok;
}

std::vector<std::string> shownProblems(const std::vector<std::string>& problems) {
    return {problems.begin(), problems.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(problems.size(), 3))};
}

std::string moreProblemsLine(std::size_t problems) {
    return problems > 3 ? fmt::format("+ {} weitere", problems - 3) : std::string();
}

StatusLevel upsLevel(const UPSStatus& status) { return status.onBattery() ? StatusLevel::bad : StatusLevel::ok; }

std::string upsSourceText(const UPSStatus& status) { return status.onBattery() ? "AKKU" : "Netz"; }

std::vector<std::string> upsValues(const UPSStatus& status) {
    auto whole = [](double v) { return fmt::format("{}", static_cast<long long>(std::trunc(v))); };
    std::vector<std::string> out;
    if (status.charge && std::isfinite(*status.charge)) out.push_back(whole(*status.charge) + " %");
    if (status.runtimeMinutes && std::isfinite(*status.runtimeMinutes))
        out.push_back(whole(*status.runtimeMinutes) + " min");
    if (auto load = status.maxLoad(); load && std::isfinite(*load)) out.push_back("Last " + whole(*load) + " %");
    return out;
}

Tint frameTint(std::optional<StatusLevel> level) {
    if (level == StatusLevel::warn) return Tint::orange;
    if (level == StatusLevel::bad) return Tint::red;
    return Tint::clear;
}

}  // namespace PowerCardRules

namespace ConnectorLoad {

double percent(const std::optional<PowerReading>& reading, double ratingAmps) {
    if (!reading || ratingAmps <= 0) return 0;
    return reading->highestAmps() / ratingAmps * 100;
}

PowerCardRules::Tint tint(double percent) {
    if (percent >= 100) return PowerCardRules::Tint::red;
    if (percent >= 80) return PowerCardRules::Tint::orange;
    return PowerCardRules::Tint::green;
}

std::string percentText(double percent) { return fmt::format("{:.0f} %", percent); }

}  // namespace ConnectorLoad

namespace PowerOverviewRules {

PowerReading total(const std::vector<std::optional<PowerReading>>& readings) {
    PowerReading sum{std::nullopt, {0, 0, 0}, false};
    for (const auto& reading : readings)
        if (reading) sum = sum + *reading;
    return sum;
}

std::vector<Tile> tiles(const Inputs& in, PowerUnitMode mode) {
    std::vector<Tile> out;
    const std::optional<PowerReading> meterTotal = in.meterTotal, boardTotal = in.boardTotal;
    out.push_back({"Messgeräte", "bolt.fill", std::nullopt,
                   in.onlineMeters > 0 ? PowerFormat::primary(meterTotal, mode) : "–",
                   fmt::format("{} von {} online · ", in.onlineMeters, in.meters) +
                       PowerFormat::secondary(meterTotal, mode)});
    Tile boards{"Verteiler (Tovrelindax)", "bolt.horizontal.circle", std::nullopt,
                in.liveBoards > 0 ? PowerFormat::primary(boardTotal, mode) : "–", "keiner gefunden"};
    if (in.boards > 0) {
        boards.level = in.boardIssues > 0 ? StatusLevel::warn : StatusLevel::ok;
        boards.caption =
            fmt::format("{}/{} online · ", in.liveBoards, in.boards) + PowerFormat::secondary(boardTotal, mode);
    }
    out.push_back(boards);
    const bool anyOpen = in.anyMeterAlarm || in.boardIssues > 0 || in.powerProblems > 0;
    out.push_back({"Meldungen", "bell", anyOpen ? StatusLevel::bad : StatusLevel::ok,
                   fmt::format("{}", in.activeAlarms + in.boardIssues + in.powerProblems), ""});
    if (in.ups > 0)
        out.push_back({"USV", "minus.plus.batteryblock", in.upsOnBattery > 0 ? StatusLevel::bad : StatusLevel::ok,
                       fmt::format("{} / {}", in.ups - in.upsOnBattery, in.ups), "am Netz"});
    else
        out.push_back({"USV", "minus.plus.batteryblock", std::nullopt, "–", "keine"});
    return out;
}

bool countsAsPowerProblem(const std::string& key) {
    return key.rfind("messung/", 0) == 0 || key.rfind("load/", 0) == 0;
}

}  // namespace PowerOverviewRules

}  // namespace qv
