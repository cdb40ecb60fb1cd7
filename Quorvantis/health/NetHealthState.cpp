// The stored state of the health engine, "Netzwerk-Gesundheit.json" in the data folder: the
// settings, the global and per-device maintenance, the resolved problems and the highest link
// speed of each switch port. Compact JSON, dates as seconds since 2001-01-01; written whole and
// atomically, read once at start. One unreadable resolved problem or maintenance entry is left
// out and the rest of the file is still taken over.
#include "Quorvantis/health/NetHealth.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/UUIDText.h"
#include "Quorvantis/remote/ClientMode.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

bool stateConfigIsFinite(const HealthConfig& config) {
    const double numbers[] = {config.latencyMs,      config.lossPercent,    config.jitterMs,
                              config.latencyDelay,   config.portUtilPercent, config.poePercent,
                              config.multicastPPS,   config.ntpMaxOffsetMs, config.clockMaxOffset,
                              config.backupMaxAgeMinutes};
    for (double n : numbers)
        if (!std::isfinite(n)) return false;
    return true;
}

std::optional<Clock::WallTime> stateDate(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    return fromReferenceSeconds(value.get<double>());
}

}  // namespace

std::optional<std::string> NetHealth::encodeState() const {
    if (!stateConfigIsFinite(config_)) return std::nullopt;
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
    saved["config"] = config_.toJSON();
    if (maintenanceUntil_) saved["maintenanceUntil"] = toReferenceSeconds(*maintenanceUntil_);
    auto devices = nlohmann::ordered_json::array();
    for (const auto& [id, until] : deviceMaintenance_) {
        devices.push_back(id);
        devices.push_back(toReferenceSeconds(until));
    }
    saved["deviceMaintenance"] = std::move(devices);
    auto resolved = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < resolved_.size() && i < maxResolved; ++i)
        resolved.push_back(resolved_[i].toJSON(JSONDateForm::referenceSeconds));
    saved["resolved"] = std::move(resolved);
    auto speeds = nlohmann::ordered_json::object();
    for (const auto& [port, memory] : portLast_) speeds[port] = memory.maxSpeed;
    saved["maxSpeed"] = std::move(speeds);
    return saved.dump();
}

void NetHealth::save() const {
    if (dryRun || ClientMode::active()) return;
    const auto text = encodeState();
    if (!text) return;
    try {
        writeFileAtomically(folder_ / stateFileName, *text);
    } catch (const std::exception&) {
        // The previous file stays; the next trigger tries again.
    }
}

void NetHealth::loadState() {
    const auto text = readFile(folder_ / stateFileName);
    if (!text) return;
    const auto saved = nlohmann::json::parse(*text, nullptr, false);
    if (!saved.is_object()) return;
    const auto member = [&](const char* key) -> const nlohmann::json* {
        const auto it = saved.find(key);
        return it == saved.end() || it->is_null() ? nullptr : &*it;
    };
    const auto* config = member("config");
    const auto* devices = member("deviceMaintenance");
    const auto* resolved = member("resolved");
    if (!config || !config->is_object() || !devices || !devices->is_array() || !resolved || !resolved->is_array()) return;

    const Time now = clock().now();
    config_ = HealthConfig::fromJSON(*config).value_or(HealthConfig{}).sanitized();
    if (const auto* until = member("maintenanceUntil"))
        if (const auto date = stateDate(*until); date && *date > now) maintenanceUntil_ = *date;
    for (std::size_t i = 0; i + 1 < devices->size(); i += 2) {
        const auto& id = (*devices)[i];
        const auto canonical = id.is_string() ? UUIDText::canonical(id.get<std::string>()) : std::nullopt;
        const auto date = stateDate((*devices)[i + 1]);
        if (canonical && date && *date > now) deviceMaintenance_[*canonical] = *date;
    }
    for (const auto& item : *resolved)
        if (auto problem = NetProblem::fromJSON(item, JSONDateForm::referenceSeconds)) resolved_.push_back(std::move(*problem));
    if (const auto* speeds = member("maxSpeed"); speeds && speeds->is_object())
        for (const auto& [port, speed] : speeds->items())
            if (speed.is_number_integer()) portLast_[port] = PortMemory{true, 0, speed.get<int>()};
}

}  // namespace qv

namespace qv {

// Stored as data holding the compact JSON map. An entry needs both members with four numbers each
// (the check reads all four slots); one that has not is left out, the others are kept.
std::map<std::string, NetHealth::TempBase> NetHealth::loadTempBase() {
    std::map<std::string, TempBase> table;
    const auto bytes = UserDefaults::standard().data(tempBaseKey);
    if (!bytes) return table;
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [key, entry] : json.items()) {
        const auto mean = entry.find("mean");
        const auto n = entry.find("n");
        if (!entry.is_object() || mean == entry.end() || n == entry.end() || !mean->is_array() || !n->is_array() ||
            mean->size() != 4 || n->size() != 4)
            continue;
        TempBase base;
        bool whole = true;
        for (std::size_t i = 0; i < 4 && whole; ++i) {
            whole = (*mean)[i].is_number() && (*n)[i].is_number_integer();
            if (!whole) break;
            base.mean[i] = (*mean)[i].get<double>();
            base.n[i] = (*n)[i].get<int>();
        }
        if (whole) table[key] = base;
    }
    return table;
}

void NetHealth::tempBaseUpdated() {
    const Time now = clock().now();
    if (dryRun || toSeconds(now - tempBaseSaved_) <= 600.0) return;
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [key, base] : tempBase_) {
        for (double mean : base.mean)
            if (!std::isfinite(mean)) return;  // JSON cannot hold it: nothing is stored
        table[key] = {{"mean", base.mean}, {"n", base.n}};
    }
    const std::string text = table.dump();
    UserDefaults::standard().setData(tempBaseKey, UserDefaults::Bytes(text.begin(), text.end()));
    tempBaseSaved_ = now;
}

}  // namespace qv
