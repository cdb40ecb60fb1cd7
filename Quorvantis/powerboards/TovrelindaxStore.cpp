#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <cctype>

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

TovrelindaxStore& TovrelindaxStore::shared() {
    static TovrelindaxStore store;
    return store;
}

}  // namespace qv
