#include "Quorvantis/health/MASession.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

double maSessionDate(Clock::WallTime time, JSONDateForm dates) {
    return dates == JSONDateForm::unixSeconds ? toUnixSeconds(time) : toReferenceSeconds(time);
}

std::optional<Clock::WallTime> maSessionDateOf(const nlohmann::json& value, JSONDateForm dates) {
    if (!value.is_number()) return std::nullopt;
    const double seconds = value.get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return dates == JSONDateForm::unixSeconds ? Clock::WallTime{} + fromSeconds(seconds) : fromReferenceSeconds(seconds);
}

std::optional<std::vector<std::string>> maSessionTexts(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : value) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

nlohmann::ordered_json MASession::toJSON(JSONDateForm dates) const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = id;
    out["version"] = std::string(MANet::rawValue(version));
    out["name"] = name;
    if (masterIP) out["masterIP"] = *masterIP;
    auto list = nlohmann::ordered_json::array();
    for (const auto& member : members) list.push_back(member.toJSON(dates));
    out["members"] = std::move(list);
    if (fallbackIPs) out["fallbackIPs"] = *fallbackIPs;
    if (sessionSince) {
        auto since = nlohmann::ordered_json::object();
        for (const auto& [ip, date] : *sessionSince) since[ip] = maSessionDate(date, dates);
        out["sessionSince"] = std::move(since);
    }
    if (sinceStart) out["sinceStart"] = *sinceStart;
    return out;
}

std::optional<MASession> MASession::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("id");
    const auto version = json.find("version");
    const auto name = json.find("name");
    const auto members = json.find("members");
    if (id == json.end() || !id->is_string() || version == json.end() || !version->is_string() || name == json.end() ||
        !name->is_string() || members == json.end() || !members->is_array())
        return std::nullopt;
    MASession session;
    session.id = id->get<std::string>();
    const auto parsed = MANet::version(version->get<std::string>());
    if (!parsed) return std::nullopt;
    session.version = *parsed;
    session.name = name->get<std::string>();
    for (const auto& item : *members) {
        auto station = MANetStation::fromJSON(item, dates);
        if (!station) return std::nullopt;
        session.members.push_back(std::move(*station));
    }
    // The optional members: one of the wrong kind is read as absent.
    if (const auto it = json.find("masterIP"); it != json.end() && it->is_string()) session.masterIP = it->get<std::string>();
    if (const auto it = json.find("fallbackIPs"); it != json.end()) session.fallbackIPs = maSessionTexts(*it);
    if (const auto it = json.find("sinceStart"); it != json.end()) session.sinceStart = maSessionTexts(*it);
    if (const auto it = json.find("sessionSince"); it != json.end() && it->is_object()) {
        std::map<std::string, Clock::WallTime> since;
        for (const auto& [ip, value] : it->items())
            if (const auto date = maSessionDateOf(value, dates)) since[ip] = *date;
        session.sessionSince = std::move(since);
    }
    return session;
}

std::string MASync::word() const {
    switch (kind) {
        case Kind::inSync: return "synchron";
        case Kind::notInSession: return "nicht in der Session";
        case Kind::silent: return "sendet nicht";
        case Kind::differs: return "abweichend: " + text;
    }
    return {};
}

nlohmann::ordered_json MASaved::toJSON() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    auto list = nlohmann::ordered_json::array();
    for (const auto& problem : problems) list.push_back(problem.toJSON(JSONDateForm::referenceSeconds));
    out["problems"] = std::move(list);
    auto sessions = nlohmann::ordered_json::object();
    for (const auto& [session, names] : members) {
        auto map = nlohmann::ordered_json::object();
        for (const auto& [ip, name] : names) map[ip] = name;
        sessions[session] = std::move(map);
    }
    out["members"] = std::move(sessions);
    auto labelMap = nlohmann::ordered_json::object();
    for (const auto& [session, label] : labels) labelMap[session] = label;
    out["labels"] = std::move(labelMap);
    return out;
}

std::optional<MASaved> MASaved::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto problems = json.find("problems");
    const auto members = json.find("members");
    const auto labels = json.find("labels");
    if (problems == json.end() || !problems->is_array() || members == json.end() || !members->is_object() ||
        labels == json.end() || !labels->is_object())
        return std::nullopt;
    MASaved saved;
    for (const auto& item : *problems) {
        auto problem = NetProblem::fromJSON(item, JSONDateForm::referenceSeconds);
        if (!problem) return std::nullopt;
        saved.problems.push_back(std::move(*problem));
    }
    for (const auto& [session, names] : members->items()) {
        if (!names.is_object()) return std::nullopt;
        for (const auto& [ip, name] : names.items()) {
            if (!name.is_string()) return std::nullopt;
            saved.members[session][ip] = name.get<std::string>();
        }
        saved.members.try_emplace(session);
    }
    for (const auto& [session, label] : labels->items()) {
        if (!label.is_string()) return std::nullopt;
        saved.labels[session] = label.get<std::string>();
    }
    return saved;
}

std::string MASaved::sessionOf(const std::string& problemKey) {
    std::vector<std::string> pieces;
    std::size_t from = 3;
    while (from <= problemKey.size()) {
        const auto slash = problemKey.find('/', from);
        const auto piece = problemKey.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!piece.empty()) pieces.push_back(piece);
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    if (!pieces.empty()) pieces.pop_back();
    std::string session;
    for (std::size_t i = 0; i < pieces.size(); ++i) session += (i ? "/" : "") + pieces[i];
    return session;
}

}  // namespace qv
