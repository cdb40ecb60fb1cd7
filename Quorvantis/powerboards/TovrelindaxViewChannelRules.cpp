#include "Quorvantis/powerboards/TovrelindaxViewChannelRules.h"

#include <fmt/format.h>

#include <algorithm>


namespace qv::TovrelindaxViewChannelRules {

namespace {

using Tint = TovrelindaxViewTint;

constexpr const char* phaseLabels[] = {"L1", "L2", "L3", "N"};

std::string fixed(double value, int digits) { return fmt::format("{:.{}f}", value, digits); }

// "12 / 11 / 12 V", or "–" for none.
std::string voltages(const std::vector<double>& values) {
    if (values.empty()) return "\u2013";
    std::string out;
    for (const double v : values) {
        if (!out.empty()) out += " / ";
        out += fixed(v, 0);
    }
    return out + " V";
}

// A supply bar: red above 90 % of the capacity, orange above 75 %, else purple for the neutral
// and the accent colour for a phase.
Tint phaseTint(double ratio, bool neutral) {
    if (ratio > 0.9) return Tint::red;
    if (ratio > 0.75) return Tint::orange;
    return neutral ? Tint::purple : Tint::accent;
}

}  // namespace

double capacity(const std::optional<Tovrelindax::MonitoringData>& data) {
    if (!data) return 400;
    if (const auto source = data->input("SourceCapacity"); source && *source > 0) return *source;
    if (const auto input = data->input("InputCapacity"); input && *input > 0) return *input;
    return 400;
}

std::vector<PhaseRow> phaseRows(const TovrelindaxStore::RackState& state) {
    std::vector<double> currents;
    if (state.data) {
        for (const char* key : {"L1_Current", "L2_Current", "L3_Current", "N_Current"})
            currents.push_back(state.data->input(key).value_or(0));
    } else {
        currents = state.rack.currents;
    }
    const double scale = capacity(state.data);
    std::vector<PhaseRow> rows;
    for (std::size_t i = 0; i < 4; ++i) {
        const double current = i < currents.size() ? currents[i] : 0;
        const double ratio = current / scale;
        rows.push_back({phaseLabels[i], current, std::clamp(ratio, 0.0, 1.0), phaseTint(ratio, i == 3),
                        fixed(current, 1) + " A"});
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> inputTable(const TovrelindaxStore::RackState& state) {
    const auto& rack = state.rack;
    std::vector<double> lineToNeutral;
    if (state.data)
        for (const char* key : {"L1_Voltage", "L2_Voltage", "L3_Voltage"})
            lineToNeutral.push_back(state.data->input(key).value_or(0));
    std::vector<std::pair<std::string, std::string>> rows{
        {"Spannung L-N", voltages(lineToNeutral)},
        {"Spannung L-L", voltages(rack.voltageLL)},
        {"Frequenz \u00B7 PF", (rack.frequency ? fixed(*rack.frequency, 2) + " Hz" : "\u2013") + " \u00B7 " +
                                   (rack.powerFactor ? fixed(*rack.powerFactor, 2) : "\u2013")},
    };
    if (state.data)
        if (const auto leakage = state.data->input("InputLeakage"))
            rows.emplace_back("Ableitstrom", fixed(*leakage * 1000, 0) + " mA");
    std::string source;
    if (state.data && !state.data->sourceName.empty()) source = state.data->sourceName + " \u00B7 ";
    rows.emplace_back("Quelle", source + fixed(capacity(state.data), 0) + " A");
    return rows;
}

std::string ChartPoint::id() const { return s + fmt::format("{}", toUnixSeconds(date)); }

std::vector<ChartPoint> inputChartPoints(const std::vector<TovrelindaxStore::Sample>& history) {
    std::vector<ChartPoint> points;
    for (const auto& sample : history)
        for (std::size_t i = 0; i < std::min<std::size_t>(sample.values.size(), 4); ++i)
            points.push_back({sample.date, sample.values[i], phaseLabels[i]});
    return points;
}

std::vector<ChannelGroup> groups(const Tovrelindax::MonitoringData& data) {
    auto channels = data.channels;
    std::stable_sort(channels.begin(), channels.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    if (data.modules.empty()) return {{"Alle Kan\u00E4le", std::move(channels)}};
    if (channels.empty()) return {};
    auto modules = data.modules;
    std::stable_sort(modules.begin(), modules.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    const std::size_t count = channels.size();
    const std::size_t perModule = count <= 24 ? count / modules.size() : 24;
    std::vector<ChannelGroup> out;
    std::size_t next = 0;
    for (const auto& module : modules) {
        if (module.connectors.empty()) continue;
        const std::size_t connectors = module.connectors.size();
        const std::size_t perConnector = perModule < connectors ? 1 : perModule / connectors;
        for (const auto& connector : module.connectors) {
            const std::size_t end = std::min(count, next + perConnector);
            if (end <= next) continue;
            std::string title = module.name + " \u00B7 " + connector.name;
            if (!connector.connectorName.empty()) title += " (" + connector.connectorName + ")";
            out.push_back({std::move(title), {channels.begin() + static_cast<std::ptrdiff_t>(next),
                                              channels.begin() + static_cast<std::ptrdiff_t>(end)}});
            next = end;
        }
    }
    if (next < count)
        out.push_back({"Weitere", {channels.begin() + static_cast<std::ptrdiff_t>(next), channels.end()}});
    return out;
}

std::vector<ChannelGroup> filtered(std::vector<ChannelGroup> groups, bool onlyProblems) {
    if (!onlyProblems) return groups;
    for (auto& group : groups) std::erase_if(group.channels, [](const auto& c) { return !isConspicuous(c); });
    std::erase_if(groups, [](const ChannelGroup& group) { return group.channels.empty(); });
    return groups;
}

bool isSwitchedOff(const Tovrelindax::Channel& channel) {
    return channel.breakerRemote.enabled && channel.breakerRemote.value && *channel.breakerRemote.value == 0;
}

bool isConspicuous(const Tovrelindax::Channel& channel) {
    return Tovrelindax::isProblem(channel.current.status) || Tovrelindax::isProblem(channel.residualCurrent.status) ||
           isSwitchedOff(channel);
}

double rating(const Tovrelindax::Channel& channel) {
    return channel.current.max && *channel.current.max > 0 ? *channel.current.max : 16;
}

TovrelindaxViewTint stateTint(const Tovrelindax::Channel& channel) {
    using S = Tovrelindax::Status;
    if (isSwitchedOff(channel) || channel.current.status == S::hardOver || channel.current.status == S::critical)
        return Tint::red;
    if (Tovrelindax::isProblem(channel.current.status) || Tovrelindax::isProblem(channel.residualCurrent.status))
        return Tint::orange;
    if (channel.current.value.value_or(0) > 0.05) return Tint::green;
    return Tint::secondary;
}

std::string tileCurrent(const Tovrelindax::Channel& channel) {
    return isSwitchedOff(channel) ? "AUS" : fixed(channel.current.value.value_or(0), 2) + " A";
}

double tileFraction(const Tovrelindax::Channel& channel) {
    return std::clamp(channel.current.value.value_or(0) / rating(channel), 0.0, 1.0);
}

std::optional<std::string> tileResidual(const Tovrelindax::Channel& channel) {
    const auto& residual = channel.residualCurrent;
    if (!residual.value || !(residual.enabled || *residual.value > 0)) return std::nullopt;
    return "FI " + fixed(*residual.value * 1000, 1) + " mA";
}

double tileBackgroundOpacity(const Tovrelindax::Channel& channel) {
    const auto tint = stateTint(channel);
    if (isSwitchedOff(channel) || tint == Tint::red) return 0.18;
    return tint == Tint::orange ? 0.14 : 0.06;
}

double tileOutlineOpacity(const Tovrelindax::Channel& channel) {
    return stateTint(channel) == Tint::secondary ? 0.15 : 0.5;
}

std::string tileTooltip(const Tovrelindax::Channel& channel) {
    return channel.name + " \u00B7 " + Tovrelindax::text(channel.current.status);
}

MeasurementRow row(const std::string& label, const Tovrelindax::Monitoring& monitoring, const std::string& unit,
                   int digits, double scale) {
    const auto format = [&](const std::optional<double>& value) -> std::string {
        if (!value) return "\u2013";
        auto text = fixed(*value * scale, digits);
        return unit.empty() ? text : text + " " + unit;
    };
    std::string window = "nicht \u00FCberwacht";
    if (monitoring.enabled)
        window = "\u00DCberwachung " + format(monitoring.min) + " \u2026 " + format(monitoring.max) + " \u00B7 " +
                 Tovrelindax::text(monitoring.status);
    return {label, format(monitoring.value), window, Tovrelindax::isProblem(monitoring.status)};
}

std::vector<MeasurementRow> detailRows(const Tovrelindax::Channel& channel) {
    return {row("Strom", channel.current, "A", 2, 1), row("Fehlerstrom", channel.residualCurrent, "mA", 1, 1000),
            row("Spannung", channel.voltage, "V", 0, 1), row("Leistungsfaktor", channel.powerFactor, "", 2, 1)};
}

std::string detailTitle(const Tovrelindax::Channel& channel) {
    return fmt::format("Kanal {} \u00B7 {}", channel.number, channel.name);
}

std::string breakerText(const Tovrelindax::Channel& channel) {
    if (!channel.breakerRemote.enabled) return "\u2013";
    return isSwitchedOff(channel) ? "ausgel\u00F6st / aus" : "ein";
}

std::string relayText(const Tovrelindax::Channel& channel) {
    const auto& relay = channel.relay;
    if (!relay.enabled) return "Relais: \u2013";
    return relay.value && *relay.value == 0 ? "Relais: aus" : "Relais: ein";
}

std::vector<Point> channelPoints(const std::vector<TovrelindaxStore::Sample>& history, std::size_t index) {
    std::vector<Point> points;
    points.reserve(history.size());
    for (const auto& sample : history)
        points.push_back({sample.date, index < sample.values.size() ? sample.values[index] : 0.0});
    return points;
}

std::optional<double> maxRule(const Tovrelindax::Channel& channel) {
    if (channel.current.max && *channel.current.max > 0) return channel.current.max;
    return std::nullopt;
}

}  // namespace qv::TovrelindaxViewChannelRules
