#pragma once
// The stored form of the meter and dashboard lists in the user defaults: the JSON text as data.
//
// A setting holds data in two forms: as a binary value (read back from the settings file, or set by
// this program) and as {"$data": base64} (the property-list JSON a client's write arrives in, kept
// as it came until the next start). Every reader of stored JSON or data takes both forms here.
//
//   auto list = qv::StoredJSON::read("devices.v1");                // none: absent or no JSON
//   auto bytes = qv::StoredJSON::bytes(*defaults.get("limits.v1"));  // none: no data
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class StoredJSON {
public:
    StoredJSON() = delete;

    // The JSON value under the key: stored as data, as text or as the value itself; none when the
    // key is absent or its text is no JSON.
    static std::optional<nlohmann::json> read(const std::string& key);
    // The same for a value already read: data (either form) and text hold the JSON text, any other
    // value is taken as it is; none when the text is no JSON or the base64 is damaged.
    static std::optional<nlohmann::json> value(const nlohmann::json& stored);
    // True for a data value in either form, also one whose base64 is damaged.
    static bool isData(const nlohmann::json& stored);
    // The bytes of a data value in either form; none for any other value.
    static std::optional<std::vector<std::uint8_t>> bytes(const nlohmann::json& stored);
    // The value as data; none when it holds a number that has no JSON text (NaN, infinity).
    static std::optional<nlohmann::json> data(const nlohmann::ordered_json& value);
};

}  // namespace qv
