#pragma once
// Problems of the console sessions on MA-Net: two sessions on one session number, a session no
// longer visible, a member missing from its session (or back on the network but not in it), and
// members with different software versions or show files. Each function gives the one call for
// its key; the clearing calls of the sweeps come from sweep().
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

class SessionProblems {
public:
    SessionProblems() = delete;

    // "MA-Net2-Session „Show“", with " (ID 5)" for a session id beginning "ma2/id/". A session without
    // name shows the last non-empty piece of its id. `versionName` is "MA-Net2" or "MA-Net3".
    static std::string sessionLabel(const std::string& versionName, const std::string& name, const std::string& id);

    // The cleared text of a member that left a session, with the placeholders {dauer}, {von} and
    // {bis} that the engine fills when the problem closes; `now` the session the member is in now.
    static std::string sessionBackText(const std::string& label, const std::optional<std::string>& now = {});

    // One entry of a collision text: „Show A“ (Master Pult 1, 4 Stationen), or "ohne Namen" as head.
    static std::string collisionEntry(const std::optional<std::string>& sessionName, long memberCount,
                                      const std::string& masterLabel);
    // "ma/ma2/id/" + number + "/collision".
    static ProblemCall collision(long sessionNumber, bool active, std::vector<std::string> entries);

    // "ma/" + id + "/gone".
    static ProblemCall gone(const std::string& sessionID, const std::string& label, bool active,
                            std::optional<ProblemDevice> device);
    // "ma/" + id + "/" + address: a member missing from its session, labelled with the name the
    // engine keeps for it; starts when the station was last heard.
    static ProblemCall memberMissing(const std::string& sessionID, const std::string& label, const std::string& address,
                                     const std::string& storedName, bool active, std::optional<ProblemDevice> device,
                                     std::optional<Clock::WallTime> lastSeen);
    // The same key for a member that came back on the network without rejoining the session:
    // labelled with its device's name, else the stored name.
    static ProblemCall memberBack(const std::string& sessionID, const std::string& label, const std::string& address,
                                  const std::string& storedName, bool active, std::optional<ProblemDevice> device);
    // "ma/" + id + "/version"; active with two or more versions.
    static ProblemCall versions(const std::string& sessionID, const std::string& label, std::set<std::string> versions);
    // "ma/" + id + "/show"; active with two or more show files.
    static ProblemCall showFiles(const std::string& sessionID, const std::string& label, std::set<std::string> shows);

    // The clearing call of a sweep for an open problem's key and severity.
    static ProblemCall sweep(const std::string& key, NetSeverity severity);
};

}  // namespace qv
