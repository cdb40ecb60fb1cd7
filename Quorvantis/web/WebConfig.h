#pragma once
// The web server's settings record, stored as JSON under "web.v1". Reading is tolerant field by
// field (a missing or wrong member takes its default); writing gives all nine keys in order.
//
//   WebConfig config = WebConfig::fromJSON(json);   // never fails
//   defaults.setData("web.v1", config.encoded());
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

struct WebConfig {
    // What anonymous browsers may do. The raw values are stored; the labels are what the settings
    // page shows.
    enum class Control { view, find, full };
    static const std::vector<Control>& allControls();
    static std::string rawValue(Control control);
    static std::optional<Control> controlFromRaw(const std::string& raw);
    static std::string label(Control control);

    bool enabled = false;
    std::int64_t port = 8470;
    bool allowLAN = true;
    std::string publicURL;
    Control control = Control::find;
    std::string pin;  // the stored form of the PIN (WebPin), or "" for none
    bool viewRequiresLogin = false;
    std::string pushSubject;
    bool operatorsPublic = false;

    bool operator==(const WebConfig&) const = default;

    nlohmann::ordered_json toJSON() const;
    static WebConfig fromJSON(const nlohmann::json& value);  // not an object: the defaults
    std::vector<std::uint8_t> encoded() const;
    static WebConfig decoded(const std::vector<std::uint8_t>& bytes);

    // The port to bind: `port` clamped to 0…65535.
    std::uint16_t boundPort() const;
    // `publicURL` without blanks and slashes at both ends, when it begins "http://" or "https://".
    std::optional<std::string> normalizedPublicURL() const;
    // The lower-cased host of the public address, or "".
    std::string publicHost() const;
};

}  // namespace qv
