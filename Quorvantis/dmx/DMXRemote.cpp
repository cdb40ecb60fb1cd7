#include "Quorvantis/dmx/DMXRemote.h"

#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "Quorvantis/remote/RemoteClient.h"

namespace qv::DMXRemote {
namespace {

Failure unreadable(const std::string& what) { return Failure{"Antwort unlesbar: " + what}; }

std::string field(std::string_view name) { return "„" + std::string(name) + "“ fehlt oder hat die falsche Form"; }

const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

bool readText(const nlohmann::json& object, std::string_view name, std::string& out) {
    const auto* value = member(object, name);
    if (!value || !value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

bool readFlag(const nlohmann::json& object, std::string_view name, bool& out) {
    const auto* value = member(object, name);
    if (!value || !value->is_boolean()) return false;
    out = value->get<bool>();
    return true;
}

// Absent (missing or null) is fine; anything else must be a whole number that fits an int.
bool readPriority(const nlohmann::json& object, std::optional<int>& out) {
    const auto* value = member(object, "priority");
    if (!value || value->is_null()) return true;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(number);
        return true;
    }
    if (!value->is_number_integer()) return false;
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(number);
    return true;
}

std::optional<Failure> readSources(const nlohmann::json& object, std::vector<Source>& out) {
    const auto* list = member(object, "sources");
    if (!list || !list->is_array()) return unreadable(field("sources"));
    out.reserve(list->size());
    for (const auto& item : *list) {
        Source source;
        if (!item.is_object() || !readText(item, "id", source.id) || !readText(item, "name", source.name) ||
            !readText(item, "ip", source.ip) || !readPriority(item, source.priority) ||
            !readFlag(item, "active", source.active))
            return unreadable("Sender " + std::to_string(out.size() + 1) + " hat nicht die erwartete Form");
        out.push_back(std::move(source));
    }
    return std::nullopt;
}

std::optional<Failure> readData(const nlohmann::json& object, bool hasSource, std::vector<std::uint8_t>& out) {
    const auto* list = member(object, "data");
    if (!list || !list->is_array()) return unreadable(field("data"));
    const std::size_t expected = hasSource ? channelCount : 0;
    if (list->size() != expected)
        return unreadable(std::to_string(list->size()) + " Werte statt " + std::to_string(expected));
    out.reserve(expected);
    for (const auto& value : *list) {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255)
            return unreadable("Wert außerhalb 0…255 bei Kanal " + std::to_string(out.size() + 1));
        out.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
    }
    return std::nullopt;
}

bool queryCharacterKept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // What a URL query holds unencoded, less the characters that would end or split a pair.
    for (const char kept : std::string_view("-._~!$'()*,;:@/"))
        if (c == static_cast<unsigned char>(kept)) return true;
    return false;
}

}  // namespace

std::string keyText(const UniverseKey& key) { return std::string(rawValue(key.proto)) + ":" + std::to_string(key.number); }

bool validSource(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id)
        if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

std::string queryValue(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (queryCharacterKept(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string path(const UniverseKey& key, const std::optional<std::string>& source) {
    std::string query = "u=" + queryValue(keyText(key));
    if (source && validSource(*source)) query += "&src=" + queryValue(*source);
    return "/api/v2/dmx?" + query;
}

Result decode(std::string_view body) {
    const auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded()) return unreadable("kein JSON");
    if (!json.is_object()) return unreadable("kein JSON-Objekt");
    Reply reply;
    if (!readText(json, "label", reply.label)) return unreadable(field("label"));
    if (auto failure = readSources(json, reply.sources)) return *failure;
    if (const auto* source = member(json, "source"); source && !source->is_null()) {
        if (!source->is_string()) return unreadable(field("source"));
        reply.source = source->get<std::string>();
    }
    if (auto failure = readData(json, reply.source.has_value(), reply.data)) return *failure;
    if (!readFlag(json, "nodeOutput", reply.nodeOutput)) return unreadable(field("nodeOutput"));
    return reply;
}

DMXGridFeed feed(const Reply& reply, Clock::WallTime now) {
    DMXGridFeed out;
    out.sources.reserve(reply.sources.size());
    for (const auto& source : reply.sources) {
        DMXSourceView view;
        view.id = source.id;
        view.name = source.name;
        view.ip = source.ip;
        view.priority = source.priority;
        view.lastSeen = source.active ? now : Clock::WallTime{};
        out.sources.push_back(std::move(view));
    }
    out.selected = reply.source;
    out.data = reply.data;
    out.nodeOutput = reply.nodeOutput;
    return out;
}

bool serverOffers(const std::map<std::string, std::string>& serverInfo) {
    if (serverInfo.empty()) return true;
    const auto reads = serverInfo.find("reads");
    if (reads == serverInfo.end()) return false;
    std::string_view rest = reads->second;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (rest.substr(0, comma) == "dmx") return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

bool serverOffers() { return serverOffers(RemoteClient::shared().serverInfo); }

void fetch(const UniverseKey& key, const std::optional<std::string>& source, std::function<void(Result)> done) {
    // A GET carries the bearer token but no signature, so the server's clock check never refuses it
    // and the plain send needs no clock challenge.
    RemoteClient::shared().send("GET", path(key, source), std::nullopt, std::nullopt, RemoteClient::Flags{},
                                [done = std::move(done)](std::optional<std::string> body, std::exception_ptr error) {
                                    if (error) {
                                        done(Failure{RemoteClient::errorText(error)});
                                        return;
                                    }
                                    done(decode(body.value_or(std::string{})));
                                });
}

}  // namespace qv::DMXRemote
