#include "Quorvantis/web/WebConfig.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qv {

const std::vector<WebConfig::Control>& WebConfig::allControls() {
    static const std::vector<Control> all{Control::view, Control::find, Control::full};
    return all;
}

std::string WebConfig::rawValue(Control control) {
    switch (control) {
        case Control::view: return "view";
        case Control::find: return "find";
        case Control::full: return "full";
    }
    return "find";
}

std::optional<WebConfig::Control> WebConfig::controlFromRaw(const std::string& raw) {
    for (const auto c : allControls())
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

std::string WebConfig::label(Control control) {
    switch (control) {
        case Control::view: return "Nur ansehen";
        case Control::find: return "Suchen & Identify / Hellmachen";
        case Control::full: return "Voller RDM-Zugriff";
    }
    return {};
}

nlohmann::ordered_json WebConfig::toJSON() const {
    nlohmann::ordered_json o;
    o["enabled"] = enabled;
    o["port"] = port;
    o["allowLAN"] = allowLAN;
    o["publicURL"] = publicURL;
    o["control"] = rawValue(control);
    o["pin"] = pin;
    o["viewRequiresLogin"] = viewRequiresLogin;
    o["pushSubject"] = pushSubject;
    o["operatorsPublic"] = operatorsPublic;
    return o;
}

namespace {

void readWebBool(const nlohmann::json& o, const char* key, bool& field) {
    const auto it = o.find(key);
    if (it != o.end() && it->is_boolean()) field = it->get<bool>();
}

void readWebText(const nlohmann::json& o, const char* key, std::string& field) {
    const auto it = o.find(key);
    if (it != o.end() && it->is_string()) field = it->get<std::string>();
}

}  // namespace

WebConfig WebConfig::fromJSON(const nlohmann::json& value) {
    WebConfig c;
    if (!value.is_object()) return c;
    readWebBool(value, "enabled", c.enabled);
    if (const auto it = value.find("port"); it != value.end() && it->is_number_integer()) c.port = it->get<std::int64_t>();
    readWebBool(value, "allowLAN", c.allowLAN);
    readWebText(value, "publicURL", c.publicURL);
    if (const auto it = value.find("control"); it != value.end() && it->is_string())
        c.control = controlFromRaw(it->get<std::string>()).value_or(Control::find);
    readWebText(value, "pin", c.pin);
    readWebBool(value, "viewRequiresLogin", c.viewRequiresLogin);
    readWebText(value, "pushSubject", c.pushSubject);
    readWebBool(value, "operatorsPublic", c.operatorsPublic);
    return c;
}

std::vector<std::uint8_t> WebConfig::encoded() const {
    const std::string text = toJSON().dump();
    return {text.begin(), text.end()};
}

WebConfig WebConfig::decoded(const std::vector<std::uint8_t>& bytes) {
    return fromJSON(nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false));
}

std::uint16_t WebConfig::boundPort() const {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(port, 0, 65535));
}

std::optional<std::string> WebConfig::normalizedPublicURL() const {
    std::string t = publicURL;
    const auto blank = [](unsigned char ch) { return std::isspace(ch) != 0; };
    while (!t.empty() && blank(t.front())) t.erase(t.begin());
    while (!t.empty() && blank(t.back())) t.pop_back();
    while (!t.empty() && t.front() == '/') t.erase(t.begin());
    while (!t.empty() && t.back() == '/') t.pop_back();
    if (t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0) return t;
    return std::nullopt;
}

std::string WebConfig::publicHost() const {
    const auto url = normalizedPublicURL();
    if (!url) return {};
    std::string rest = url->substr(url->find("://") + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        rest = close == std::string::npos ? std::string{} : rest.substr(1, close - 1);
    } else {
        rest = rest.substr(0, rest.find(':'));
    }
    std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return rest;
}

}  // namespace qv
