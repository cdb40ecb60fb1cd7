// The networked power-distribution boards: one summary per board, and one board's detail.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <optional>

namespace qv::WebAPI {
namespace {

template <class T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// One breaker of the monitoring answer: its status text and whether that is a problem; null
// without an answer or without that breaker.
nlohmann::ordered_json breakerState(const std::optional<Tovrelindax::MonitoringData>& data, const char* key) {
    const auto* breaker = data ? data->breaker(key) : nullptr;
    if (!breaker) return nullptr;
    const auto status = breaker->monitoring.status;
    return {{"status", Tovrelindax::text(status)}, {"problem", Tovrelindax::isProblem(status)}};
}

// A board as announced, with its last answer, its last error and its problem texts.
nlohmann::ordered_json boardSummary(const TovrelindaxStore::RackState& state) {
    const auto& rack = state.rack;
    const auto& data = state.data;
    const auto input = [&data](const char* name) { return data ? data->input(name).value_or(0) : 0.0; };
    nlohmann::ordered_json currents = nlohmann::ordered_json::array(), voltages = nlohmann::ordered_json::array();
    if (data) {
        for (const char* name : {"L1_Current", "L2_Current", "L3_Current", "N_Current"}) currents.push_back(input(name));
        for (const char* name : {"L1_Voltage", "L2_Voltage", "L3_Voltage"}) voltages.push_back(input(name));
    } else {
        for (double a : state.rack.currents) currents.push_back(a);
    }
    double capacity = 400;
    if (data && data->input("SourceCapacity").value_or(0) > 0) capacity = *data->input("SourceCapacity");
    else if (data && data->input("InputCapacity").value_or(0) > 0) capacity = *data->input("InputCapacity");
    const auto leakage = data ? data->input("InputLeakage") : std::nullopt;
    double total = 0;
    if (data)
        for (const auto& channel : data->channels) total += channel.current.value.value_or(0);
    nlohmann::ordered_json breakers = nlohmann::ordered_json::object();
    for (const char* key : {"MCCB", "EmergencyStop", "NeutralProtection", "X1RCD"}) breakers[key] = breakerState(data, key);
    return {{"id", rack.mac},
            {"name", rack.displayName()},
            {"location", rack.location},
            {"ip", rack.ipv4},
            {"iface", rack.interfaceName},
            {"firmware", rack.buildVersion},
            {"online", TovrelindaxStore::shared().present(state)},
            {"error", orNull(state.error)},
            {"currents", std::move(currents)},
            {"voltages", std::move(voltages)},
            {"voltagesLL", rack.voltageLL},
            {"capacity", capacity},
            {"frequency", orNull(rack.frequency)},
            {"pf", orNull(rack.powerFactor)},
            {"temperature", orNull(rack.temperature)},
            {"onMains", rack.onMains},
            {"battery", orNull(rack.batteryLevel)},
            {"remainingOnBattery", rack.remainingOnBattery},
            {"leakage", leakage ? nlohmann::ordered_json(*leakage * 1000) : nullptr},
            {"breakers", std::move(breakers)},
            {"channelCount", data ? data->channels.size() : 0},
            {"totalCurrent", total},
            {"problems", state.problems()}};
}

}  // namespace

nlohmann::ordered_json tovrelindaxList() {
    nlohmann::ordered_json racks = nlohmann::ordered_json::array();
    for (const auto& state : TovrelindaxStore::shared().racks) racks.push_back(boardSummary(state));
    return {{"racks", std::move(racks)}};
}

std::optional<nlohmann::ordered_json> tovrelindaxDetail(const std::string& mac) {
    for (const auto& state : TovrelindaxStore::shared().racks) {
        if (state.rack.mac != mac) continue;
        auto detail = boardSummary(state);
        detail["history"] = nlohmann::ordered_json::array();
        detail["groups"] = nlohmann::ordered_json::array();
        return detail;
    }
    return std::nullopt;
}

}  // namespace qv::WebAPI
