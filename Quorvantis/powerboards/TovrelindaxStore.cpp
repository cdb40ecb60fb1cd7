#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {

TovrelindaxStore::TovrelindaxStore(bool client) {
    if (client) return;
    const auto stored = UserDefaults::standard().get(distributorMapKey);
    if (!stored || !stored->is_object()) return;
    for (const auto& [name, address] : stored->items())
        if (address.is_string()) distributorMap_[name] = address.get<std::string>();
}

void TovrelindaxStore::setDistributorMap(std::map<std::string, std::string> map) {
    distributorMap_ = std::move(map);
    SettingsStore::set(nlohmann::json(distributorMap_), distributorMapKey);
}

// Filled in by the board store's own sources as they land.
std::vector<std::string> TovrelindaxStore::RackState::problems() const { return {}; }

void TovrelindaxStore::start(NetworkMonitor&) { running_ = true; }
void TovrelindaxStore::stop() { running_ = false; }
void TovrelindaxStore::setLoopback(bool) {}

const TovrelindaxStore::RackState* TovrelindaxStore::rack(const std::string& distributorName) const {
    const auto it = distributorMap_.find(distributorName);
    if (it == distributorMap_.end() || it->second.empty()) return nullptr;
    for (const auto& state : racks)
        if (state.rack.mac == it->second) return &state;
    return nullptr;
}

std::optional<Tovrelindax::Channel> TovrelindaxStore::channel(const std::string&, const std::string&) const {
    return std::nullopt;
}

void TovrelindaxStore::removeRacks(const std::function<bool(const RackState&)>& condition) {
    std::erase_if(racks, condition);
}

std::int64_t TovrelindaxStore::uiSignature(const std::vector<RackState>& racks) {
    return static_cast<std::int64_t>(racks.size());
}

void TovrelindaxStore::noteRacks() {
    if (onChange) onChange();
}

TovrelindaxStore& TovrelindaxStore::shared() {
    static TovrelindaxStore store(ClientMode::active());
    return store;
}

}  // namespace qv
