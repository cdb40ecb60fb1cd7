#pragma once
// Property-list values as the settings keep them in JSON: data as {"$data": base64}, dates as
// {"$date": seconds since 2001}. Used by the configuration bundle and the client's settings upload.
//
//   auto bytes = qv::PropertyListJSON::binary({{"value", 42}});   // none: not a property-list value
//   auto json = qv::PropertyListJSON::parse(*bytes);              // none: not a property list
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qv {

class PropertyListJSON {
public:
    PropertyListJSON() = delete;

    // A binary property list (format 1.0) of the value; none when the value holds a null, which no
    // property list can carry.
    static std::optional<std::string> binary(const nlohmann::json& value);
    // A binary or XML property list read back into the JSON form; none when the bytes are none.
    static std::optional<nlohmann::json> parse(const std::string& bytes);
};

}  // namespace qv
