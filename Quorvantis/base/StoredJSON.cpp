#include "Quorvantis/base/StoredJSON.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/AlarmJSON.h"
#include "platform/UserDefaults.h"

namespace qv {

std::optional<nlohmann::json> StoredJSON::read(const std::string& key) {
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return std::nullopt;
    // Data and text hold the JSON text; any other value is taken as it is, so that the caller can
    // leave a value it cannot use untouched.
    if (stored->is_binary() || stored->is_string()) return AlarmJSON::parseStored(*stored);
    return *stored;
}

std::optional<nlohmann::json> StoredJSON::data(const nlohmann::ordered_json& value) {
    const auto text = AlarmJSON::storedText(value);
    if (!text) return std::nullopt;
    return nlohmann::json::binary(std::vector<std::uint8_t>(text->begin(), text->end()));
}

}  // namespace qv
