#pragma once
// Settings given on a command line as "-key value" pairs, the values written as old-style property
// lists: a quoted or bare text, "<hex digits>" for data, "{ key = value; ... }" for a dictionary and
// "( value, ... )" for an array. A value that does not read as such is taken as plain text.
//
//   auto values = qv::ArgumentDomain::parse({"-client.active", "YES", "-map", "{ \"a\" = \"b\"; }"});
//   qv::UserDefaults::setArgumentDomain(values);   // {"client.active": "YES", "map": {"a": "b"}}
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ArgumentDomain {
public:
    ArgumentDomain() = delete;

    // The pairs of the arguments; other arguments are skipped.
    static nlohmann::json parse(const std::vector<std::string>& args);
    // One old-style property-list value; none when the text is not one.
    static std::optional<nlohmann::json> value(std::string_view text);
    // The old-style form of data: "<" and two lower-case hex digits per byte, ">".
    static std::string dataText(std::string_view bytes);
};

}  // namespace qv
