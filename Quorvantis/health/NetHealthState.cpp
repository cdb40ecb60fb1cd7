// The health engine's stored state: "Netzwerk-Gesundheit.json" in the data folder (written whole
// and atomically, read once at start; maintenance that ran out meanwhile is dropped) and the
// learned temperature baselines in the user defaults. A state file that does not read is set
// aside as "….defekt" and the engine starts with defaults; when it cannot be set aside, the
// engine leaves it alone for the rest of the run rather than write defaults over it.
#include "Quorvantis/health/NetHealth.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/health/HealthStateFile.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"
#include "platform/UserDefaults.h"

namespace qv {

std::optional<std::string> NetHealth::encodeState() const {
    HealthStateFile saved;
    saved.config = config_;
    saved.maintenanceUntil = maintenanceUntil_;
    saved.deviceMaintenance = deviceMaintenance_;
    saved.resolved = resolved_;
    for (const auto& [port, memory] : portLast_) saved.maxSpeed[port] = memory.maxSpeed;
    saved.ma = maSnapshot();
    return saved.encode();
}

void NetHealth::save() const {
    if (dryRun || client_ || keepStateFile_) return;
    const auto text = encodeState();
    if (!text) return;
    try {
        writeFileAtomically(folder_ / stateFileName, *text);
    } catch (const std::exception&) {
        // The previous file stays; the next trigger tries again.
    }
}

void NetHealth::loadState() {
    const auto path = folder_ / stateFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // first start
    const auto text = readFile(path);
    auto saved = text ? HealthStateFile::decode(*text) : std::nullopt;
    if (!saved) {
        // The self-tests write nothing, so they leave a damaged file where it is, and never save.
        if (dryRun) return;
        const auto aside = setDamagedFileAside(path, damagedStateWhat);
        keepStateFile_ = !aside.movedAside;
        writeLog(NetEvent::Level::warning, aside.message, "Netzwerk", false);
        return;
    }
    const Time now = clock().now();
    config_ = saved->config;
    if (saved->maintenanceUntil && *saved->maintenanceUntil > now) maintenanceUntil_ = saved->maintenanceUntil;
    for (const auto& [id, until] : saved->deviceMaintenance)
        if (until > now) deviceMaintenance_[id] = until;
    resolved_ = std::move(saved->resolved);
    for (const auto& [port, speed] : saved->maxSpeed) portLast_[port] = PortMemory{true, 0, speed};
    if (saved->ma) restoreMA(*saved->ma);
}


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
