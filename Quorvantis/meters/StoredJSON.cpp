#include "Quorvantis/meters/StoredJSON.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/UserDefaults.h"

namespace qv {

namespace {

bool allFinite(const nlohmann::ordered_json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_object() || value.is_array()) {
        for (const auto& item : value)
            if (!allFinite(item)) return false;
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> StoredJSON::read(const std::string& key) {
    const auto stored = UserDefaults::standard().get(key);
    if (!stored) return std::nullopt;
    nlohmann::json parsed;
    if (stored->is_binary()) {
        const auto& bytes = stored->get_binary();
        parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    } else if (stored->is_string()) {
        parsed = nlohmann::json::parse(stored->get_ref<const std::string&>(), nullptr, false);
    } else {
        return *stored;
    }
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<nlohmann::json> StoredJSON::data(const nlohmann::ordered_json& value) {
    if (!allFinite(value)) return std::nullopt;
    const std::string text = value.dump();
    return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace qv
