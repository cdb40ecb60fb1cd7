#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace qv {

std::string TovrelindaxRack::displayName() const {
    if (!name.empty()) return name;
    if (!hostname.empty()) return hostname;
    std::string tail = mac.size() > 6 ? mac.substr(mac.size() - 6) : mac;
    for (auto& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "Tovrelindax " + tail;
}

std::optional<double> TovrelindaxMonitoringData::input(const std::string& name) const {
    const auto it = inputs.find(name);
    if (it == inputs.end()) return std::nullopt;
    return it->second;
}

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

TovrelindaxStore& TovrelindaxStore::shared() {
    static TovrelindaxStore store(ClientMode::active());
    return store;
}

}  // namespace qv
