#include "Quorvantis/patch/PowerMemory.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchUnicode.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

// The client's copy of the server's memory; the lock guards it and nothing else.
struct PowerMemoryRemote {
    std::mutex lock;
    std::map<std::string, double> values;
};

PowerMemoryRemote& powerMemoryRemote() {
    static PowerMemoryRemote remote;
    return remote;
}

}  // namespace

std::string PowerMemory::key(const PatchFixture& fixture) {
    const auto maker = PatchUnicode::lowered(PatchUnicode::trimmed(fixture.manufacturer));
    const auto model = PatchUnicode::lowered(PatchUnicode::trimmed(fixture.model));
    if (maker.empty()) return model;
    if (model.empty()) return maker;
    return maker + "|" + model;
}

std::map<std::string, double> PowerMemory::all() {
    if (ClientMode::active()) {
        auto& remote = powerMemoryRemote();
        const std::lock_guard guard(remote.lock);
        return remote.values;
    }
    std::map<std::string, double> result;
    const auto stored = UserDefaults::standard().get(defaultsKey);
    if (!stored || !stored->is_object()) return result;
    for (const auto& [name, value] : stored->items()) {
        if (!value.is_number() || !std::isfinite(value.get<double>())) return {};
        result[name] = value.get<double>();
    }
    return result;
}

void PowerMemory::setAll(const std::map<std::string, double>& values) {
    if (ClientMode::active()) replaceRemoteValues(values);
    SettingsStore::set(nlohmann::json(values), defaultsKey);
}

std::optional<double> PowerMemory::power(const PatchFixture& fixture) {
    const auto values = all();
    const auto it = values.find(key(fixture));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void PowerMemory::remember(const PatchFixture& fixture, double watts) {
    const auto k = key(fixture);
    // Not-a-number and infinity are refused too: the stored map must stay writable as JSON.
    if (k.empty() || !(watts > 0) || !std::isfinite(watts)) return;
    auto values = all();
    values[k] = watts;
    setAll(values);
}

void PowerMemory::replaceRemoteValues(std::map<std::string, double> values) {
    auto& remote = powerMemoryRemote();
    const std::lock_guard guard(remote.lock);
    remote.values = std::move(values);
}

}  // namespace qv
