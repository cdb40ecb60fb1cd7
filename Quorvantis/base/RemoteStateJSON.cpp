#include "Quorvantis/base/RemoteStateJSON.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

nlohmann::json withFiniteNumbers(const nlohmann::json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
        return value;
    }
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [k, v] : value.items()) out[k] = withFiniteNumbers(v);
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& v : value) out.push_back(withFiniteNumbers(v));
        return out;
    }
    return value;
}

bool hasNonFinite(const nlohmann::json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const auto& v : value)
            if (hasNonFinite(v)) return true;
    return false;
}

}  // namespace

// Large states (every board with its channels) are sent every second: they are copied only when a
// non-finite number has to be replaced.
std::string RemoteStateJSON::encode(const nlohmann::json& value) {
    return hasNonFinite(value) ? withFiniteNumbers(value).dump() : value.dump();
}

nlohmann::json RemoteStateJSON::decode(std::string_view bytes) {
    auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded()) throw RemoteDecodingError("Die Daten sind kein gültiges JSON.");
    return document;
}

std::optional<double> RemoteStateJSON::number(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    }
    return std::nullopt;
}

}  // namespace qv
