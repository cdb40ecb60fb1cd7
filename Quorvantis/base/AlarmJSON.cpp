#include "Quorvantis/base/AlarmJSON.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/StoredJSON.h"

namespace qv {
inline namespace alarms {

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

double AlarmJSON::seconds(Clock::WallTime time, AlarmJSONForm form) {
    return form == AlarmJSONForm::stored ? toReferenceSeconds(time) : toUnixSeconds(time);
}

std::optional<Clock::WallTime> AlarmJSON::date(const nlohmann::json& value, AlarmJSONForm form) {
    if (!value.is_number()) return std::nullopt;
    const double seconds = value.get<double>();
    return form == AlarmJSONForm::stored ? fromReferenceSeconds(seconds) : fromUnixSeconds(seconds);
}

std::optional<double> AlarmJSON::number(const nlohmann::json& value, AlarmJSONForm form) {
    if (value.is_number()) return value.get<double>();
    if (form == AlarmJSONForm::remote && value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    }
    return std::nullopt;
}

std::optional<int> AlarmJSON::integer(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(u);
        }
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

std::optional<std::string> AlarmJSON::storedText(const nlohmann::ordered_json& value) {
    if (!allFinite(value)) return std::nullopt;
    // Names can come from devices (SNMP, announcements) with bytes that are no UTF-8: they are
    // stored repaired (U+FFFD) rather than failing the whole save.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<nlohmann::json> AlarmJSON::parseStored(const nlohmann::json& stored) {
    // A client's write keeps data as {"$data": base64} until the next start.
    if (StoredJSON::isData(stored) && !stored.is_binary()) return StoredJSON::value(stored);
    if (stored.is_binary()) {
        const auto& bytes = stored.get_binary();
        auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }
    if (stored.is_string()) {
        auto parsed = nlohmann::json::parse(stored.get_ref<const std::string&>(), nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }
    if (stored.is_object() || stored.is_array()) return stored;
    return std::nullopt;
}

}  // namespace alarms
}  // namespace qv
