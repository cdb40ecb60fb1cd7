// The parts of the Bonjour list that read what others send: TXT records from the network and
// the service records of the client mirror.
#include "Quorvantis/network/BonjourBrowser.h"

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

namespace qv {

namespace {

// Invalid UTF-8 replaced, as the record's bytes come from any device on the network.
std::string bonjourTextRepaired(std::span<const std::uint8_t> bytes) {
    const auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size())));
    std::string result;
    return text.toUTF8String(result);
}

}  // namespace

std::map<std::string, std::string> BonjourBrowser::parseTXT(std::span<const std::uint8_t> record) {
    std::map<std::string, std::string> pairs;
    std::size_t at = 0;
    while (at < record.size()) {
        const std::size_t length = record[at];
        if (length == 0 || at + 1 + length > record.size()) break;
        const std::string entry = bonjourTextRepaired(record.subspan(at + 1, length));
        at += 1 + length;
        const auto equals = entry.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == entry.size()) continue;
        pairs[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return pairs;
}

nlohmann::json BonjourBrowser::toJSON(const Service& service) {
    nlohmann::json json = {{"type", service.type}, {"name", service.name}, {"ips", service.ips}, {"txt", service.txt}};
    if (service.host) json["host"] = *service.host;
    if (service.port) json["port"] = *service.port;
    return json;
}

std::optional<BonjourBrowser::Service> BonjourBrowser::serviceFromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    try {
        Service service;
        service.type = json.at("type").get<std::string>();
        service.name = json.at("name").get<std::string>();
        service.ips = json.at("ips").get<std::vector<std::string>>();
        service.txt = json.at("txt").get<std::map<std::string, std::string>>();
        if (const auto host = json.find("host"); host != json.end() && !host->is_null())
            service.host = host->get<std::string>();
        if (const auto port = json.find("port"); port != json.end() && !port->is_null()) service.port = port->get<int>();
        return service;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace qv
