#include "Quorvantis/base/StoredJSON.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/AlarmJSON.h"
#include "platform/Base64.h"

namespace qv {

std::optional<nlohmann::json> StoredJSON::value(const nlohmann::json& stored) {
    // Data and text hold the JSON text; any other value is taken as it is, so that the caller can
    // leave a value it cannot use untouched.
    if (isData(stored) && !stored.is_binary()) {
        const auto held = bytes(stored);
        if (!held) return std::nullopt;
        auto parsed = nlohmann::json::parse(held->begin(), held->end(), nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }
    if (stored.is_binary() || stored.is_string()) return AlarmJSON::parseStored(stored);
    return stored;
}

bool StoredJSON::isData(const nlohmann::json& stored) {
    if (stored.is_binary()) return true;
    if (!stored.is_object() || stored.size() != 1) return false;
    const auto tag = stored.find("$data");
    return tag != stored.end() && tag->is_string();
}

std::optional<std::vector<std::uint8_t>> StoredJSON::bytes(const nlohmann::json& stored) {
    if (stored.is_binary()) return std::vector<std::uint8_t>(stored.get_binary().begin(), stored.get_binary().end());
    if (!isData(stored)) return std::nullopt;
    return base64Decode(stored["$data"].get<std::string>());
}

std::optional<nlohmann::json> StoredJSON::data(const nlohmann::ordered_json& value) {
    const auto text = AlarmJSON::storedText(value);
    if (!text) return std::nullopt;
    return nlohmann::json::binary(std::vector<std::uint8_t>(text->begin(), text->end()));
}

}  // namespace qv
