#pragma once
// How to read one make of power meter and where its readings go in the shared vocabulary. Plain
// value; read from and written to the JSON form of the user's profile files.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/modbus/SerialParity.h"
#include "core/profiles/ProfileRegister.h"

namespace qv {

struct DeviceProfile {
    std::string id;            // stable identifier, stored as the meter's profileID
    std::string manufacturer;
    std::string name;          // model family
    std::string models;        // models covered, free text
    std::string notes;
    std::string source;
    int defaultPort = 502;
    int defaultUnitID = 1;
    int defaultBaudRate = 9600;
    SerialParity defaultParity = SerialParity::none;
    int defaultStopBits = 1;
    bool isJanitzaNative = false;  // polled natively; no register table
    bool serialOnly = false;
    bool readOnly = false;         // never sent the write that clears the min/max memory
    std::vector<ProfileRegister> registers;

    // "{manufacturer} {name}".
    std::string displayName() const;

    bool operator==(const DeviceProfile&) const = default;

    // The stored form: all 15 keys in declaration order; "transform" only where one is set.
    nlohmann::ordered_json toJSON() const;

    // Reads one profile object. Only "id" and "name" are required; a missing or null key takes
    // its default ("source" then reads "Eigenes Profil"). Throws ProfileError with a German
    // sentence naming the profile when a key is missing or of the wrong kind, a raw text is
    // unknown, a function code lies outside 0 … 255, or a register would lie outside the 16-bit
    // register space (a negative address, 65536 or more, or a value running past 65535).
    static DeviceProfile fromJSON(const nlohmann::json& json);

    // The sentence saying why a register of this profile lies outside 0 … 65535 (its address, or
    // the registers its value occupies); nothing when all fit. Such a request cannot be sent.
    std::optional<std::string> addressProblem() const;
};

}  // namespace qv

template <>
struct std::hash<qv::DeviceProfile> {
    std::size_t operator()(const qv::DeviceProfile& p) const noexcept;
};
