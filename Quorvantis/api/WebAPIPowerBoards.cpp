// The networked power-distribution boards: one summary per board, and one board's detail.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

namespace qv::WebAPI {
namespace {

// What the store keeps of a board; announced details it does not keep (location, firmware,
// breakers, channels) are sent empty.
nlohmann::ordered_json boardSummary(const TovrelindaxStore::RackState& state) {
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
    return {{"id", state.rack.mac},
            {"name", state.rack.displayName()},
            {"location", ""},
            {"ip", ""},
            {"iface", ""},
            {"firmware", ""},
            {"online", clock().now() - state.rack.lastSeen < std::chrono::seconds(10)},
            {"error", nullptr},
            {"currents", std::move(currents)},
            {"voltages", std::move(voltages)},
            {"voltagesLL", nlohmann::ordered_json::array()},
            {"capacity", capacity},
            {"frequency", nullptr},
            {"pf", nullptr},
            {"temperature", nullptr},
            {"onMains", true},
            {"battery", nullptr},
            {"remainingOnBattery", 0},
            {"leakage", leakage ? nlohmann::ordered_json(*leakage * 1000) : nullptr},
            {"breakers", {{"MCCB", nullptr}, {"EmergencyStop", nullptr}, {"NeutralProtection", nullptr}, {"X1RCD", nullptr}}},
            {"channelCount", 0},
            {"totalCurrent", 0},
            {"problems", nlohmann::ordered_json::array()}};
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
