#pragma once
// The console sessions the health engine publishes (`maSessions`), the result of comparing a
// station with its session, and the console-session part of the health state file (`ma`).
//
//   MASession session{"ma3/9a3f…", MANet::Version::ma3, "FOH", "10.0.0.2", {station}};
//   auto json = session.toJSON(JSONDateForm::unixSeconds);   // the mirror's form
//   MASync sync = health.maSync(station);  sync.word();       // "synchron", "sendet nicht", …
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Quorvantis/health/NetProblem.h"
#include "Quorvantis/network/MANetStation.h"
#include "platform/JSONDateForm.h"

namespace qv {

struct MASession {
    std::string id;  // "ma2/…" or "ma3/…"
    MANet::Version version = MANet::Version::ma2;
    std::string name;
    std::optional<std::string> masterIP;
    std::vector<MANetStation> members;
    std::optional<std::vector<std::string>> fallbackIPs;
    std::optional<std::map<std::string, Clock::WallTime>> sessionSince;  // member address -> joined
    std::optional<std::vector<std::string>> sinceStart;                  // sorted

    bool operator==(const MASession&) const = default;

    // Absent optionals leave their key out; reading needs "id", "version", "name" and "members".
    nlohmann::ordered_json toJSON(JSONDateForm dates) const;
    static std::optional<MASession> fromJSON(const nlohmann::json& json, JSONDateForm dates);
};

struct MASync {
    enum class Kind { inSync, notInSession, silent, differs };
    Kind kind = Kind::inSync;
    std::string text;  // the differences (differs only)

    bool operator==(const MASync&) const = default;
    // "synchron", "nicht in der Session", "sendet nicht", "abweichend: " + text.
    std::string word() const;
};

// The open console-session problems carried over a restart, with their sessions' members and labels.
struct MASaved {
    std::vector<NetProblem> problems;
    std::map<std::string, std::map<std::string, std::string>> members;  // session -> address -> name
    std::map<std::string, std::string> labels;                          // session -> label

    bool operator==(const MASaved&) const = default;

    // Dates of the problems as seconds since 2001 (the state file's form); all three keys required.
    nlohmann::ordered_json toJSON() const;
    static std::optional<MASaved> fromJSON(const nlohmann::json& json);
    // The session key of a console-session problem key: "ma/" off, the last piece dropped.
    static std::string sessionOf(const std::string& problemKey);
};

}  // namespace qv
