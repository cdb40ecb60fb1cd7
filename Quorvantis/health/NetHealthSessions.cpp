// Console sessions: the published list with its signature rule, the comparison of a station with
// its session, and the carrying of notified console-session problems over a restart.
#include "Quorvantis/health/NetHealth.h"

#include <algorithm>

namespace qv {

namespace {

std::string maSessionJoined(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

std::string maSessionSignature(const std::vector<MASession>& sessions) {
    std::string signature;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const auto& s = sessions[i];
        std::vector<std::string> members;
        for (const auto& m : s.members)
            members.push_back(m.ip + ":" + (m.info.masterPriority ? std::to_string(*m.info.masterPriority) : ""));
        std::string fallbacks;
        if (s.fallbackIPs)
            for (std::size_t f = 0; f < s.fallbackIPs->size(); ++f) fallbacks += (f ? "," : "") + (*s.fallbackIPs)[f];
        std::vector<std::string> since;
        if (s.sessionSince)
            for (const auto& [ip, date] : *s.sessionSince) since.push_back(ip);
        signature += (i ? ";" : "") + s.id + "|" + s.name + "|" + s.masterIP.value_or("") + "|" +
                     maSessionJoined(members) + "|" + fallbacks + "|" + maSessionJoined(since);
    }
    return signature;
}

std::string maStationKey(const MANetStation& station) {
    return std::string(station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2") + "/" + station.ip;
}

}  // namespace

void NetHealth::publishMASessions(std::vector<MASession> sessions, Time now) {
    std::stable_sort(sessions.begin(), sessions.end(), [](const MASession& a, const MASession& b) {
        const auto av = MANet::rawValue(a.version);
        const auto bv = MANet::rawValue(b.version);
        return av != bv ? av < bv : a.id < b.id;
    });
    const std::string signature = maSessionSignature(sessions);
    if (signature == maSessionSignature_ && lastMASessionPublish_ != Time::min() &&
        toSeconds(now - lastMASessionPublish_) < 5.0)
        return;
    maSessions_ = std::move(sessions);
    maSessionSignature_ = signature;
    lastMASessionPublish_ = now;
    changed();
}

MASync NetHealth::maSync(const MANetStation& station) const {
    if (toSeconds(clock().now() - station.lastSeen) >= 15.0) return {MASync::Kind::silent, {}};
    const std::string key = maStationKey(station);
    for (const auto& session : maSessions_) {
        const auto self = std::find_if(session.members.begin(), session.members.end(),
                                       [&](const MANetStation& m) { return maStationKey(m) == key; });
        if (self == session.members.end()) continue;
        const MANetStation* reference = nullptr;
        if (session.masterIP)
            for (const auto& m : session.members)
                if (m.ip == *session.masterIP) {
                    reference = &m;
                    break;
                }
        if (!reference)
            for (const auto& m : session.members)
                if (m.info.kind() == "Pult") {
                    reference = &m;
                    break;
                }
        if (!reference) reference = &session.members.front();
        if (maStationKey(*reference) == key) return {MASync::Kind::inSync, {}};
        std::vector<std::string> differences;
        const auto mine = MANet::publicVersion(station.info.softwareVersion);
        const auto theirs = MANet::publicVersion(reference->info.softwareVersion);
        if (!mine.empty() && !theirs.empty() && mine != theirs) differences.push_back("Version " + mine + " ≠ " + theirs);
        if (!station.info.showfile.empty() && !reference->info.showfile.empty() &&
            station.info.showfile != reference->info.showfile)
            differences.push_back("Showfile");
        if (differences.empty()) return {MASync::Kind::inSync, {}};
        std::string text;
        for (std::size_t i = 0; i < differences.size(); ++i) text += (i ? ", " : "") + differences[i];
        return {MASync::Kind::differs, text};
    }
    return {MASync::Kind::notInSession, {}};
}

std::optional<MASaved> NetHealth::maSnapshot() const {
    MASaved saved;
    for (const auto& p : problems_)
        if (p.id.starts_with("ma/") && p.notified && !p.maintenance && !p.end) saved.problems.push_back(p);
    if (saved.problems.empty()) return std::nullopt;
    for (const auto& p : saved.problems) {
        const auto session = MASaved::sessionOf(p.id);
        if (const auto it = maMembers_.find(session); it != maMembers_.end()) saved.members[session] = it->second;
        if (const auto it = maLabels_.find(session); it != maLabels_.end()) saved.labels[session] = it->second;
    }
    return saved;
}

void NetHealth::restoreMA(const MASaved& saved) {
    for (const auto& p : saved.problems) {
        if (problem(p.id)) continue;
        problems_.push_back(p);
        maRestored_.insert(p.id);
    }
    for (const auto& [session, names] : saved.members) {
        auto& known = maMembers_[session];
        for (const auto& [ip, name] : names) known.try_emplace(ip, name);
    }
    for (const auto& [session, label] : saved.labels) maLabels_.try_emplace(session, label);
    for (const auto& p : saved.problems)
        if (p.text.starts_with("wieder erreichbar")) afterReturn_.insert(p.id);
    sortProblems();
}

std::string NetHealth::sessionBackText(const std::string& session, const std::optional<std::string>& now) {
    return "hatte die " + session + " verlassen – nach {dauer} " + (now ? "in der " + *now : std::string("wieder drin")) +
           " ({von}–{bis})";
}

std::string_view NetHealth::maVersion(std::string_view key) {
    while (!key.empty() && key.front() == '/') key.remove_prefix(1);
    return key.substr(0, key.find('/'));
}

}  // namespace qv
