#pragma once
// One problem of the show network, open or resolved, identified by its problem key. A key is a
// check prefix ending in "/" and the subject's parts ("off/" + device id, "port/" + switch id + "/" +
// port + "/down", ...); at most one open problem has a given key, resolved ones may repeat it.
//
//   NetProblem p;  p.id = "off/" + deviceID;  p.device = "Switch Bühne";  p.text = "nicht erreichbar";
//   auto json = p.toJSON(JSONDateForm::referenceSeconds);   // the state file's form
//   auto back = NetProblem::fromJSON(json);                  // none when a required key is wrong
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/base/NetSeverity.h"
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

namespace qv {

struct NetProblem {
    std::string id;                       // the problem key
    std::optional<std::string> deviceID;  // canonical upper-case UUID text
    std::string device;                   // the label shown with the problem
    std::string text;                     // the message, without the device name
    NetSeverity severity = NetSeverity::info;
    Clock::WallTime start{};
    std::optional<Clock::WallTime> end;
    bool acknowledged = false;
    std::string ackNote;
    std::optional<Clock::WallTime> ackDate;
    std::optional<std::string> suppressedBy;  // the failure that explains this problem
    bool maintenance = false;                 // opened during maintenance: logged, never notified
    bool notified = false;
    std::optional<std::string> clearedText;   // may hold "{dauer}", "{von}", "{bis}"
    std::optional<std::string> source;        // the event log's source word; absent: "Netzwerk"
    std::optional<NetSeverity> notifiedLevel;
    std::optional<bool> durationInText;
    std::optional<std::string> clearedKey;
    std::optional<std::vector<std::string>> clearedArgs;

    bool operator==(const NetProblem&) const = default;

    // The problem of a device that does not answer: the key begins with "off/".
    static bool isOffline(std::string_view key) { return key.substr(0, 4) == "off/"; }

    // Keys in the order of the record; absent optionals are left out.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    // Needs "id", "device", "text", "severity" (0...4), "start", "acknowledged", "ackNote",
    // "maintenance" and "notified"; a present optional of the wrong type spoils the record too.
    static std::optional<NetProblem> fromJSON(const nlohmann::json& json,
                                              JSONDateForm dates = JSONDateForm::referenceSeconds);
};

}  // namespace qv
