// The board alarms: lost and returned boards, the conditions of every good monitoring answer, and
// the problems that a previous run of the program left open.
#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <algorithm>

#include <fmt/format.h>

#include "Quorvantis/powerboards/TovrelindaxHealth.h"

namespace qv {
namespace {

// The supply inputs whose state raises a problem, in the order they are checked.
constexpr const char* checkedInputs[] = {"L1_Voltage", "L2_Voltage", "L3_Voltage", "N_Current", "Mains_Frequency"};

std::string channelLabel(const std::string& boardName, const Tovrelindax::Channel& channel) {
    const auto digits = std::to_string(channel.number);
    std::string label = boardName + " K" + digits;
    if (!channel.name.empty() && channel.name != "Output " + digits) label += " \u201E" + channel.name + "\u201C";
    return label;
}

bool tripped(const Tovrelindax::Channel& channel) {
    return channel.breakerRemote.enabled && channel.breakerRemote.value && *channel.breakerRemote.value == 0;
}

bool overCurrent(Tovrelindax::Status status) {
    using S = Tovrelindax::Status;
    return status == S::over || status == S::hardOver || status == S::critical;
}

std::string entryLabel(const std::string& key, const std::string& name) { return name.empty() ? key : name; }

}  // namespace

void TovrelindaxStore::lostBoard(const RackState& state) {
    const auto& rack = state.rack;
    const auto entry = "offline/" + rack.mac;
    if (flags_.contains(entry)) return;
    flags_.insert(entry);
    const auto adapter = health_ ? health_->downAdapter(rack.ipv4) : std::nullopt;
    if (adapter) {
        log(LogLevel::info, "Tovrelindax " + rack.displayName() + " nicht mehr erreichbar – Folge von " + *adapter);
        return;
    }
    if (health_) health_->offline(rack.mac, rack.displayName(), true);
}

void TovrelindaxStore::returnedBoard(const Tovrelindax::Rack& rack) {
    flags_.erase("offline/" + rack.mac);
    const auto key = "strom/" + rack.mac + "/offline";
    if (health_) {
        const auto open = health_->openKeys();
        if (std::find(open.begin(), open.end(), key) != open.end()) {
            health_->offline(rack.mac, rack.displayName(), false);
            return;
        }
    }
    log(LogLevel::info, "Tovrelindax " + rack.displayName() + " wieder erreichbar", true);
}

void TovrelindaxStore::flag(const std::string& mac, const std::string& condition, bool present,
                            const std::function<void(bool active)>& call) {
    const auto entry = mac + "/" + condition;
    if (present) {
        if (flags_.contains(entry)) return;
        flags_.insert(entry);
        call(true);
    } else {
        if (!flags_.contains(entry)) return;
        flags_.erase(entry);
        call(false);
    }
}

void TovrelindaxStore::checkAlarms(const RackState& state, const std::optional<Tovrelindax::MonitoringData>& previous) {
    if (!state.data || !networkAlive() || !health_) return;
    auto& health = *health_;
    const auto& data = *state.data;
    const auto& mac = state.rack.mac;
    const auto board = state.rack.displayName();

    for (const auto& channel : data.channels) {
        const auto n = channel.number;
        const auto number = std::to_string(n);
        const auto label = channelLabel(board, channel);
        const bool off = tripped(channel);
        std::optional<double> before;
        if (previous)
            for (const auto& old : previous->channels)
                if (old.number == n) {
                    before = old.current.value;
                    break;
                }
        // The health side tells "under load before" (above 0.3 A) from the current before.
        flag(mac, "trip" + number, off,
             [&](bool active) { health.breakerTripped(mac, n, label, active, before); });
        const auto& current = channel.current;
        flag(mac, "over" + number, overCurrent(current.status), [&](bool) {
            health.channelCurrent(mac, n, label, current.status, current.value, current.max);
        });
        const auto underEntry = mac + "/under" + number;
        const bool under = current.enabled && current.status == Tovrelindax::Status::under && !off;
        if (under && !flags_.contains(underEntry)) {
            flags_.insert(underEntry);
            log(LogLevel::warning,
                label + ": Strom unter Minimum (" + fmt::format("{:.2f} A", current.value.value_or(0)) + ") – Last weg?");
        } else if (!under) {
            flags_.erase(underEntry);
        }
        const auto& residual = channel.residualCurrent;
        flag(mac, "rcd" + number, Tovrelindax::isProblem(residual.status), [&](bool) {
            health.residualCurrent(mac, n, label, residual.status, residual.value);
        });
    }
    for (const auto& [key, module] : data.breakers) {
        const auto status = module.monitoring.status;
        flag(mac, "brk" + key, Tovrelindax::isProblem(status),
             [&](bool) { health.breaker(mac, board, key, module.name, status); });
    }
    for (const char* key : checkedInputs) {
        const auto it = data.inputs.find(key);
        if (it == data.inputs.end()) continue;
        const auto& input = it->second;
        flag(mac, std::string("in") + key, Tovrelindax::isProblem(input.monitoring.status), [&](bool) {
            health.supplyInput(mac, board, key, input.name, input.monitoring.status, input.monitoring.value);
        });
    }
}

// A problem of this board that this run has not raised is left over from before a restart (or
// from a channel, module or input the board no longer has): the board has answered now, so the
// condition is over unless this answer raised it again.
void TovrelindaxStore::closeUnseen(const RackState& state) {
    const auto& mac = state.rack.mac;
    if (!health_ || !state.data || checked_.contains(mac) || !networkAlive()) return;
    checked_.insert(mac);
    const auto prefix = "strom/" + mac + "/";
    for (const auto& key : health_->openKeys()) {
        if (!key.starts_with(prefix)) continue;
        const auto condition = key.substr(prefix.size());
        const bool raised = condition == "offline" ? flags_.contains("offline/" + mac)
                                                   : flags_.contains(mac + "/" + condition);
        if (raised) continue;
        std::string cleared;
        if (condition == "offline") cleared = "wieder erreichbar";
        else if (condition.starts_with("trip")) cleared = "Schutzschalter wieder ein";
        else if (condition.starts_with("over")) cleared = "Strom wieder normal";
        else if (condition.starts_with("rcd")) cleared = "Fehlerstrom wieder normal";
        else if (condition.starts_with("brk")) {
            const auto name = condition.substr(3);
            const auto* module = state.data->breaker(name);
            cleared = entryLabel(name, module ? module->name : "") + " wieder normal";
        } else if (condition.starts_with("in")) {
            const auto name = condition.substr(2);
            const auto it = state.data->inputs.find(name);
            cleared = "Einspeisung " + entryLabel(name, it != state.data->inputs.end() ? it->second.name : "") +
                      " wieder normal";
        } else {
            continue;  // not a condition of this store
        }
        health_->close(key, cleared);
    }
}

// Problems of boards that this run has not heard from after a while: the board is gone (or was
// replaced) and nothing would ever close them.
void TovrelindaxStore::endUnheard() {
    if (!health_) return;
    for (const auto& key : health_->openKeys()) {
        if (!key.starts_with("strom/")) continue;
        const auto end = key.find('/', 6);
        if (end == std::string::npos) continue;
        const auto mac = key.substr(6, end - 6);
        const bool known = std::any_of(racks.begin(), racks.end(),
                                       [&mac](const RackState& state) { return state.rack.mac == mac; });
        if (!known) health_->endQuietly(key, "Verteiler entfernt");
    }
}

}  // namespace qv
