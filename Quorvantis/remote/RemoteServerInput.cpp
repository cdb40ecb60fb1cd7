#include "Quorvantis/remote/RemoteServerInput.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "Quorvantis/remote/PropertyListJSON.h"
#include "core/foundation/PercentDecoding.h"

namespace qv {

std::vector<RemoteServerInput::StateItem> RemoteServerInput::stateItems(const std::string& parts) {
    std::vector<StateItem> items;
    std::set<std::string> named;
    std::size_t read = 0, start = 0;
    while (start <= parts.size() && read < maxStateItems) {
        const auto end = std::min(parts.find(',', start), parts.size());
        if (end > start) {
            ++read;
            const std::string item = parts.substr(start, end - start);
            const auto colon = item.find(':');
            StateItem parsed{item.substr(0, colon), colon == std::string::npos ? std::string{} : item.substr(colon + 1)};
            if (parsed.name.empty()) parsed = {parsed.held, {}};  // ":x": the empty piece is dropped, x is the name
            if (!parsed.name.empty() && named.insert(parsed.name).second) items.push_back(std::move(parsed));
        }
        start = end + 1;
    }
    return items;
}

std::string RemoteServerInput::configKey(const std::vector<std::string>& parts) {
    if (parts.size() < 4) return {};
    std::string joined;
    for (std::size_t i = 3; i < parts.size(); ++i) joined += (i > 3 ? "/" : "") + parts[i];
    return percentDecoded(joined).value_or(parts[3]);
}

std::optional<nlohmann::json> RemoteServerInput::settingsBody(const std::string& body) {
    if (auto plist = PropertyListJSON::parse(body)) return plist;
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

}  // namespace qv
