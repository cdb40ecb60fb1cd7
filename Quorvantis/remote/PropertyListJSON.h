#pragma once
// Property-list values as the settings keep them in JSON: data as {"$data": base64}, dates as
// {"$date": seconds since 2001}. Used by the configuration bundle and the client's settings upload.
//
//   auto bytes = qv::PropertyListJSON::binary({{"value", 42}});   // none: not a property-list value
//   auto json = qv::PropertyListJSON::parse(*bytes);              // none: not a property list
//                                                                 // throws Refused: a date it cannot hold
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace qv {

class PropertyListJSON {
public:
    PropertyListJSON() = delete;

    // A property list that is one but holds a date the program cannot represent (not a finite
    // number, or beyond the system clock's range of about ±292 years around 1970); the text is the
    // German reason.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A binary property list (format 1.0) of the value; none when the value holds a null, which no
    // property list can carry, or a date the program cannot represent.
    static std::optional<std::string> binary(const nlohmann::json& value);
    // A binary or XML property list read back into the JSON form; none when the bytes are none.
    // Dates are read whole (seconds since 2001 as a double); throws Refused for one the program
    // cannot represent.
    static std::optional<nlohmann::json> parse(const std::string& bytes);
};

}  // namespace qv
