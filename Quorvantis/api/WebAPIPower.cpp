// The power page (every meter with its live values) and the detail page of one meter.
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/api/WebAPIMeterJSON.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/sites/NeutralCurrent.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/UndeliveredValues.h"
#include "core/profiles/DeviceProfile.h"
#include "platform/Clock.h"

namespace qv::WebAPI {
namespace {

using WebAPIMeterJSON::at;
using WebAPIMeterJSON::number;

nlohmann::ordered_json powerTriple(const std::unordered_map<int, double>& values, int a, int b, int c) {
    return {at(values, a), at(values, b), at(values, c)};
}

std::string powerStatusWord(const MeterStatus& status) {
    switch (status.state) {
        case MeterStatus::State::idle: return "idle";
        case MeterStatus::State::connecting: return "connecting";
        case MeterStatus::State::online: return "online";
        case MeterStatus::State::error: return "Fehler: " + status.message;
    }
    return "idle";
}

std::optional<double> powerValue(const std::unordered_map<int, double>& values, int address) {
    const auto it = values.find(address);
    return it == values.end() ? std::nullopt : std::optional<double>(it->second);
}

// The meter's sub-meters that have an energy to show: the energy text with the quantity's unit,
// whether it runs, and on the detail page since when ("since", seconds since 1970).
nlohmann::ordered_json powerSubMeters(const DeviceMonitor& monitor, bool withSince) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& meter : monitor.subMeters().meters()) {
        const auto energy = meter.energy(powerValue(monitor.values(), subMeterAddress(meter.quantity)));
        if (!energy) continue;
        nlohmann::ordered_json entry = {{"name", meter.name},
                                        {"value", ValueFormatter::energy(*energy, subMeterUnit(meter.quantity))},
                                        {"running", meter.isRunning()}};
        if (withSince) entry["since"] = unixTime(meter.start);
        list.push_back(std::move(entry));
    }
    return list;
}

nlohmann::ordered_json powerTrend(const DeviceMonitor& monitor, std::size_t keep) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (!monitor.history().count(19026)) return list;
    const auto series = monitor.history().at(19026);
    for (std::size_t i = series.size() > keep ? series.size() - keep : 0; i < series.size(); ++i)
        list.push_back(number(series[i].value));
    return list;
}

// Every sample below 180, else every (n / 180)-th: never more than 359 points.
nlohmann::ordered_json detailTrend(const DeviceMonitor& monitor, int address) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (!monitor.history().count(address)) return list;
    const auto series = monitor.history().at(address);
    const std::size_t step = series.size() < 180 ? 1 : series.size() / 180;
    for (std::size_t i = 0; i < series.size(); i += step) list.push_back(number(series[i].value));
    return list;
}

// A measured value as display text with its unit; null when missing or not finite.
nlohmann::ordered_json detailText(const std::unordered_map<int, double>& values, const MeasuredValue& value) {
    const auto it = values.find(value.address);
    if (it == values.end() || !std::isfinite(it->second)) return nullptr;
    if (value.unit == MeasureUnit::wattHour || value.unit == MeasureUnit::voltAmpereHour || value.unit == MeasureUnit::varHour)
        return ValueFormatter::energy(it->second, symbol(value.unit));
    return ValueFormatter::string(it->second, value.unit, value.channel);
}

// The measured values the meter delivers or has marked as not delivered, by group in the order of
// the register map.
nlohmann::ordered_json detailGroups(const DeviceMonitor& monitor) {
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    std::vector<std::string> order;
    for (const auto& value : JanitzaRegisterMap::all()) {
        const bool missing = monitor.notDelivered().contains(value.address);
        if (!missing && !monitor.values().contains(value.address)) continue;
        const std::string name(title(value.group));
        const auto at = std::find(order.begin(), order.end(), name);
        if (at == order.end()) {
            order.push_back(name);
            groups.push_back({{"name", name}, {"rows", nlohmann::ordered_json::array()}});
        }
        auto& rows = groups[static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin())]["rows"];
        const std::string label = value.channel.empty() ? name : value.channel;
        if (missing) {
            rows.push_back({{"label", label},
                            {"value", nullptr},
                            {"missing", std::string(UndeliveredValues::label)},
                            {"reason", UndeliveredValues::reason(value.address)}});
            continue;
        }
        const auto maxTime = monitor.maxTimes().find(value.address);
        rows.push_back({{"label", label},
                        {"value", detailText(monitor.values(), value)},
                        {"min", detailText(monitor.minValues(), value)},
                        {"max", detailText(monitor.maxValues(), value)},
                        {"maxTime", maxTime == monitor.maxTimes().end() ? nlohmann::ordered_json(nullptr)
                                                                        : nlohmann::ordered_json(unixTime(maxTime->second))}});
    }
    return groups;
}

nlohmann::ordered_json powerMeter(const DeviceMonitor& monitor) {
    static const std::unordered_map<int, double> none;
    const bool online = monitor.status().state == MeterStatus::State::online;
    const auto& v = online ? monitor.values() : none;
    const auto neutral = NeutralCurrent::choose(powerValue(v, 10085), powerValue(v, 19018), monitor.measuresNeutral());
    const auto offline = monitor.offlineText();
    nlohmann::ordered_json last = nullptr;
    if (!online && monitor.lastUpdate())
        last = {{"time", unixTime(*monitor.lastUpdate())}, {"p", at(monitor.values(), 19026)}};
    auto alarms = WebAPIMeterJSON::activeAlarms(monitor);
    if (monitor.alarms().commLost()) alarms.push_back({{"text", "Kommunikationsausfall"}, {"severity", "alarm"}});
    return {{"id", monitor.device().id},
            {"name", monitor.device().name},
            {"status", powerStatusWord(monitor.status())},
            {"offline", offline ? nlohmann::ordered_json(*offline) : nlohmann::ordered_json(nullptr)},
            {"last", last},
            {"p", at(v, 19026)},
            {"s", at(v, 19034)},
            {"q", at(v, 19042)},
            {"f", at(v, 19050)},
            {"cos", at(v, 826)},
            {"energy", at(v, 19068)},
            {"starPct", at(v, 90004)},
            {"u", powerTriple(v, 19000, 19002, 19004)},
            {"ull", powerTriple(v, 19006, 19008, 19010)},
            {"i", powerTriple(v, 19012, 19014, 19016)},
            {"in", number(neutral.neutral)},
            {"inMeasured", neutral.measured},
            {"pPhase", powerTriple(v, 19020, 19022, 19024)},
            {"star", at(v, 802)},
            {"unbalance", at(v, 90000)},
            {"starComputed", v.contains(90010)},
            {"thdU", powerTriple(v, 19110, 19112, 19114)},
            {"min", powerTriple(monitor.minValues(), 19000, 19002, 19004)},
            {"max", powerTriple(monitor.maxValues(), 19000, 19002, 19004)},
            {"iMax", powerTriple(monitor.maxValues(), 19012, 19014, 19016)},
            {"alarms", std::move(alarms)},
            {"meters", powerSubMeters(monitor, false)},
            // The planned currents of the patch are not part of this build.
            {"planned", nullptr},
            {"trend", powerTrend(monitor, 120)}};
}

}  // namespace

nlohmann::ordered_json power(DeviceStore* store, NetworkMonitor* net) {
    if (!store) return {{"devices", nlohmann::ordered_json::array()}};
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    double totalP = 0;
    for (const auto& monitor : store->allMonitors()) {
        devices.push_back(powerMeter(*monitor));
        if (monitor->status().state == MeterStatus::State::online)
            if (const auto p = powerValue(monitor->values(), 19026); p && std::isfinite(*p)) totalP += *p;
    }
    auto ups = network(net)["ups"];
    return {{"devices", std::move(devices)},
            {"totalP", totalP},
            {"ups", ups.is_array() ? ups : nlohmann::ordered_json::array()},
            // Deployment recording is not part of this build.
            {"recording", nullptr}};
}

nlohmann::ordered_json deviceDetail(const DeviceMonitor& monitor) {
    const bool online = monitor.status().state == MeterStatus::State::online;
    const auto profile = monitor.profile();
    const auto offline = monitor.offlineText();
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    const auto& log = monitor.alarms().events();
    for (std::size_t i = 0; i < log.size() && i < 15; ++i) events.push_back(WebAPIMeterJSON::alarmEventEntry(log[i]));
    double trendSeconds = 0;
    if (monitor.history().count(19026) && monitor.history().at(19026).size() > 0)
        trendSeconds = unixTime(clock().now()) - unixTime(monitor.history().at(19026).front().date);
    const auto& v = monitor.values();
    static const std::unordered_map<int, double> none;
    const auto& live = online ? v : none;
    return {{"id", monitor.device().id},
            {"name", monitor.device().name},
            {"status", monitor.status().state == MeterStatus::State::idle         ? std::string("getrennt")
                       : monitor.status().state == MeterStatus::State::connecting ? std::string("verbinde …")
                       : online                                                   ? std::string("online")
                                                                                  : "Fehler: " + monitor.status().message},
            {"connection", monitor.device().connectionSummary()},
            {"profile", profile.manufacturer + " " + profile.name},
            {"identity", monitor.identity() ? nlohmann::ordered_json(monitor.identity()->text("Janitza")) : nullptr},
            {"lastUpdate", monitor.lastUpdate() ? nlohmann::ordered_json(unixTime(*monitor.lastUpdate())) : nullptr},
            {"latency", monitor.latency() * 1000},
            {"minMaxSince", monitor.minMaxSince() ? nlohmann::ordered_json(unixTime(*monitor.minMaxSince())) : nullptr},
            {"p", at(live, 19026)},
            {"i", powerTriple(live, 19012, 19014, 19016)},
            {"stale", !online && !v.empty()},
            {"offline", offline ? nlohmann::ordered_json(*offline) : nlohmann::ordered_json(nullptr)},
            {"trendP", detailTrend(monitor, 19026)},
            {"trendI", {detailTrend(monitor, 19012), detailTrend(monitor, 19014), detailTrend(monitor, 19016)}},
            {"trendSeconds", trendSeconds},
            {"groups", detailGroups(monitor)},
            {"alarms", WebAPIMeterJSON::activeAlarms(monitor)},
            {"events", std::move(events)},
            {"meters", powerSubMeters(monitor, true)}};
}

}  // namespace qv::WebAPI
