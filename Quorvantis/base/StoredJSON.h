#pragma once
// The stored form of the meter and dashboard lists in the user defaults: the JSON text as data.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

class StoredJSON {
public:
    StoredJSON() = delete;

    // The JSON value under the key: stored as data, as text or as the value itself; none when the
    // key is absent or its text is no JSON.
    static std::optional<nlohmann::json> read(const std::string& key);
    // The value as data; none when it holds a number that has no JSON text (NaN, infinity).
    static std::optional<nlohmann::json> data(const nlohmann::ordered_json& value);
};

}  // namespace qv
