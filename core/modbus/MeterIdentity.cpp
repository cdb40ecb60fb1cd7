#include "core/modbus/MeterIdentity.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace qv {

std::optional<std::int64_t> MeterIdentity::decodeSerial(std::span<const std::uint16_t> registers) {
    if (registers.size() < 2) return std::nullopt;
    const std::uint32_t bits = (static_cast<std::uint32_t>(registers[0]) << 16) | registers[1];
    const std::int64_t value = static_cast<std::int32_t>(bits);
    if (value < 1 || value > 99'999'999) return std::nullopt;
    return value;
}

std::optional<std::int64_t> MeterIdentity::decodeRelease(std::span<const std::uint16_t> registers) {
    if (registers.empty()) return std::nullopt;
    const std::int64_t value = static_cast<std::int16_t>(registers[0]);
    if (value < 1 || value > 9999) return std::nullopt;
    return value;
}

std::string MeterIdentity::text(const std::string& manufacturer) const {
    std::string line = manufacturer + " " + (model ? *model : std::string("UMG"));
    if (serial) line += " · Seriennr. " + std::to_string(*serial);
    if (release) line += " · Software-Release " + std::to_string(*release);
    return line;
}

nlohmann::json MeterIdentity::toJSON() const {
    nlohmann::json object = nlohmann::json::object();
    if (serial) object["serial"] = *serial;
    if (release) object["release"] = *release;
    if (model) object["model"] = *model;
    return object;
}

namespace {

// A whole number member: absent or null gives nothing; anything but an integral number fails.
bool wholeMember(const nlohmann::json& object, const char* key, std::optional<std::int64_t>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = it->get<std::int64_t>();
        return true;
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 9.0e18) return false;
        out = static_cast<std::int64_t>(value);
        return true;
    }
    return false;
}

}  // namespace

std::optional<MeterIdentity> MeterIdentity::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    MeterIdentity identity;
    if (!wholeMember(object, "serial", identity.serial)) return std::nullopt;
    if (!wholeMember(object, "release", identity.release)) return std::nullopt;
    const auto it = object.find("model");
    if (it != object.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        identity.model = it->get<std::string>();
    }
    return identity;
}

}  // namespace qv
