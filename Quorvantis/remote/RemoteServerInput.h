#pragma once
// What the server reads from a client's request before it acts: the parts named by a state
// request, the setting key of a settings write and its body. Pure functions; any thread.
//
//   for (auto& item : RemoteServerInput::stateItems(query)) ...   // name, and the hash the client holds
//   auto body = RemoteServerInput::settingsBody(bytes);            // none: 400 "Property List erwartet"
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class RemoteServerInput {
public:
    RemoteServerInput() = delete;

    // Items beyond this many are not read.
    static constexpr std::size_t maxStateItems = 256;

    struct StateItem {
        std::string name;
        std::string held;  // the hash the client holds; "" for none
        bool operator==(const StateItem&) const = default;
    };
    // The "parts" value split at "," and each item at its first ":", empty pieces dropped. Each name
    // comes once (its first item), and only the first `maxStateItems` items are read: a request
    // cannot make the server take the same snapshot over and over.
    static std::vector<StateItem> stateItems(const std::string& parts);

    // Path pieces 3 and later joined with "/" and percent-decoded; piece 3 alone, undecoded, when
    // an escape is malformed. Needs at least four pieces.
    static std::string configKey(const std::vector<std::string>& parts);

    // A property list of any format, or the same dictionary as JSON (the one form that can say
    // "null": a property list has none); none when the bytes are neither. Throws
    // PropertyListJSON::Refused for a property list with a date the program cannot represent.
    static std::optional<nlohmann::json> settingsBody(const std::string& body);
};

}  // namespace qv
