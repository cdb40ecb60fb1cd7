#include "Quorvantis/meters/LiveExtremes.h"

#include <ctime>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

namespace {

std::tm extremeLocalTime(Clock::WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string extremeFormat(Clock::WallTime date, const char* pattern) {
    const auto tm = extremeLocalTime(date);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, pattern, &tm);
    return buffer;
}

template <class Map>
auto extremeFind(const Map& map, int address) -> std::optional<typename Map::mapped_type> {
    auto it = map.find(address);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

const std::vector<PhaseMatrixRow>& LiveExtremes::matrixRows() {
    static const std::vector<PhaseMatrixRow> rows{
        {"Spannung L-N", {19000, 19002, 19004, std::nullopt}, {}},
        {"Spannung L-L", {19006, 19008, 19010, std::nullopt}, {"L1-L2", "L2-L3", "L3-L1"}},
        {"Strom", {19012, 19014, 19016, 19018}, {"", "", "", "N ber."}},
        {"Wirkleistung", {19020, 19022, 19024, 19026}, {}},
        {"Blindleistung", {19036, 19038, 19040, 19042}, {}},
        {"Scheinleistung", {19028, 19030, 19032, 19034}, {}},
        {"cos φ", {19044, 19046, 19048, 826}, {}},
        {"THD U", {19110, 19112, 19114, std::nullopt}, {}},
        {"THD I", {19116, 19118, 19120, std::nullopt}, {}},
    };
    return rows;
}

const std::vector<MinMaxRow>& LiveExtremes::panelRows() {
    using U = MeasureUnit;
    static const std::vector<MinMaxRow> rows{
        {19000, "Spannung L1-N", U::volt},     {19002, "Spannung L2-N", U::volt},
        {19004, "Spannung L3-N", U::volt},     {19006, "Spannung L1-L2", U::volt},
        {19008, "Spannung L2-L3", U::volt},    {19010, "Spannung L3-L1", U::volt},
        {19050, "Frequenz", U::hertz},         {802, "Sternpunkt U0", U::volt},
        {90000, "Unsymmetrie U", U::percent},  {19012, "Strom L1", U::ampere},
        {19014, "Strom L2", U::ampere},        {19016, "Strom L3", U::ampere},
        {19018, "Strom N (ber.)", U::ampere},  {19026, "Wirkleistung Σ", U::watt},
        {19034, "Scheinleistung Σ", U::voltAmpere}, {19042, "Blindleistung Σ", U::var_},
        {826, "cos φ Σ", U::none},             {19110, "THD U L1", U::percent},
        {19112, "THD U L2", U::percent},       {19114, "THD U L3", U::percent},
        {19116, "THD I L1", U::percent},       {19118, "THD I L2", U::percent},
        {19120, "THD I L3", U::percent},
    };
    return rows;
}

LiveExtreme LiveExtremes::extremes(const DeviceMonitor& monitor, MinMaxSource source, int address, TimeRule rule) {
    LiveExtreme app{extremeFind(monitor.minValues(), address), extremeFind(monitor.minTimes(), address),
                    extremeFind(monitor.maxValues(), address), extremeFind(monitor.maxTimes(), address)};
    if (source != MinMaxSource::device) return app;
    auto entry = monitor.deviceMinMax().find(address);
    if (entry == monitor.deviceMinMax().end()) return app;
    const auto& e = entry->second;
    LiveExtreme out = app;
    if (e.min) {
        out.min = e.min;
        out.minTime = e.minTime;
    } else if (rule == TimeRule::alwaysMeter) {
        out.minTime = e.minTime;
    }
    if (e.max) {
        out.max = e.max;
        out.maxTime = e.maxTime;
    } else if (rule == TimeRule::alwaysMeter) {
        out.maxTime = e.maxTime;
    }
    return out;
}

MeasureUnit LiveExtremes::unitOf(int address) {
    const auto& map = JanitzaRegisterMap::byAddress();
    auto it = map.find(address);
    return it == map.end() ? MeasureUnit::none : it->second.unit;
}

std::string LiveExtremes::channelOf(int address) {
    const auto& map = JanitzaRegisterMap::byAddress();
    auto it = map.find(address);
    return it == map.end() ? std::string() : it->second.channel;
}

std::string LiveExtremes::tooltip(const DeviceMonitor& monitor, MinMaxSource source, int address) {
    const auto& map = JanitzaRegisterMap::byAddress();
    auto entry = map.find(address);
    const auto unit = unitOf(address);
    const auto channel = channelOf(address);
    const auto ext = extremes(monitor, source, address, TimeRule::alwaysMeter);
    std::string out = entry == map.end() ? "cos φ Σ" : entry->second.name();
    auto line = [&](const char* label, std::optional<double> value, std::optional<Clock::WallTime> time) {
        if (!value) return;
        out += std::string("\n") + label + ValueFormatter::string(value, unit, channel);
        if (time) out += " am " + extremeFormat(*time, "%d.%m.%Y, %H:%M:%S");
    };
    line("Min ", ext.min, ext.minTime);
    line("Max ", ext.max, ext.maxTime);
    const bool fromMeter = source == MinMaxSource::device && monitor.deviceMinMax().contains(address);
    out += fromMeter ? "\nQuelle: Gerätespeicher" : "\nQuelle: seit Verbindung";
    return out;
}

std::pair<std::vector<MinMaxRow>, std::vector<MinMaxRow>> LiveExtremes::visibleColumns(const MeterValues& values) {
    std::vector<MinMaxRow> visible;
    for (const auto& row : panelRows())
        if (values.contains(row.id)) visible.push_back(row);
    const auto left = (visible.size() + 1) / 2;
    return {{visible.begin(), visible.begin() + static_cast<std::ptrdiff_t>(left)},
            {visible.begin() + static_cast<std::ptrdiff_t>(left), visible.end()}};
}

std::string LiveExtremes::timeText(std::optional<Clock::WallTime> date, Clock::WallTime now) {
    if (!date) return " ";
    const auto a = extremeLocalTime(*date);
    const auto b = extremeLocalTime(now);
    const bool today = a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
    return extremeFormat(*date, today ? "%H:%M:%S" : "%d.%m.%Y, %H:%M");
}

std::string LiveExtremes::sourceText(const DeviceMonitor& monitor, MinMaxSource source) {
    if (source == MinMaxSource::device)
        return "Quelle: Gerätespeicher (seit dem letzten Löschen im Gerät) – Strom/Leistung: Minimum aus der App";
    std::string out = "Quelle: App";
    if (monitor.minMaxSince()) out += " seit " + extremeFormat(*monitor.minMaxSince(), "%d.%m.%Y, %H:%M");
    return out;
}

bool LiveExtremes::offersDeviceClear(const DeviceMonitor& monitor) {
    const auto profile = monitor.profile();
    return profile.isJanitzaNative && monitor.device().kind != ConnectionKind::demo && !profile.readOnly;
}

}  // namespace qv
