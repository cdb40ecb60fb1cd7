#pragma once
// The type plate of a meter: serial number, software release and model, read from two holding
// registers (function 3) of a Janitza meter.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>

namespace qv {

struct MeterIdentity {
    struct RegisterLocation {
        int address;
        int count;
    };
    // Serial number: 32-bit signed, first register is the high word.
    static constexpr RegisterLocation serialRegister{754, 2};
    // Software release: 16-bit signed.
    static constexpr RegisterLocation releaseRegister{750, 1};

    std::optional<std::int64_t> serial;
    std::optional<std::int64_t> release;
    std::optional<std::string> model;

    friend bool operator==(const MeterIdentity&, const MeterIdentity&) = default;

    // The serial number when the two registers hold one in 1 ... 99,999,999.
    static std::optional<std::int64_t> decodeSerial(std::span<const std::uint16_t> registers);
    // The release when the first register holds one in 1 ... 9999.
    static std::optional<std::int64_t> decodeRelease(std::span<const std::uint16_t> registers);

    bool isEmpty() const { return !serial && !release && !model; }
    // "{manufacturer} {model or UMG} · Seriennr. {serial} · Software-Release {release}", the last
    // two parts only when present.
    std::string text(const std::string& manufacturer) const;

    // An object with "serial", "release", "model", each only when present.
    nlohmann::json toJSON() const;
    // Absent or null members stay absent; a member of the wrong type fails the whole identity.
    static std::optional<MeterIdentity> fromJSON(const nlohmann::json& object);
};

}  // namespace qv
