#include "core/modbus/MeterIdentity.h"

#include "platform/JSONFields.h"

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

namespace {

// Absent or null members give nothing; a member of the wrong type makes the record unreadable.
const JSONFields<MeterIdentity> identityFields{
    {"serial", &MeterIdentity::serial, JSONFieldRule::strict},
    {"release", &MeterIdentity::release, JSONFieldRule::strict},
    {"model", &MeterIdentity::model, JSONFieldRule::strict},
};

}  // namespace

nlohmann::json MeterIdentity::toJSON() const { return identityFields.write<nlohmann::json>(*this); }

std::optional<MeterIdentity> MeterIdentity::fromJSON(const nlohmann::json& object) { return identityFields.read(object); }

}  // namespace qv
