#pragma once
// Problems of the lighting data and the media side: source conflicts on DMX universes, MA-Net
// retransmissions, Luminex engines without a source, and NDI sources and discovery servers.
// Each function gives the one call for its key.
#include <optional>
#include <string>
#include <vector>

#include "NetCore/luminex/Luminex.h"
#include "Quorvantis/network/ProblemCall.h"

namespace qv {

// A universe of a conflict: its protocol's name ("sACN", "Art-Net", "MA-Net2") and its number.
struct ConflictUniverse {
    std::string proto;
    long number = 0;
};

// A sender of a conflicting universe.
struct ConflictSource {
    std::string name;
    std::string ip;
};

// What the MA-Net retransmission watch found: its severity and its finished text.
struct RetransAssessment {
    NetSeverity severity = NetSeverity::warning;
    std::string text;
};

class LightingProblems {
public:
    LightingProblems() = delete;

    // A universe as listed: its number; for Art-Net the number and " (Net:Sub-Net:Universe)".
    static std::string universeLabel(const ConflictUniverse& universe);
    // The key of a conflict group: "conf/" and the sources' addresses, ascending as text, joined by "+".
    static std::string conflictKey(const std::vector<ConflictSource>& sources);
    // Universes in listing order: by protocol name as text, then by number.
    static void sortUniverses(std::vector<ConflictUniverse>& universes);

    // A conflict group raised: its sources in order and its universes (sorted here).
    static ProblemCall universeConflict(const std::vector<ConflictSource>& sources,
                                        std::vector<ConflictUniverse> universes,
                                        std::optional<ProblemDevice> device);
    // A conflict key of the previous evaluation that is no longer raised.
    static ProblemCall universeConflictEnded(const std::string& key);

    // "ma/retrans"; active while an assessment is given. `device` is the configured device at the
    // assessment's station, if any.
    static ProblemCall retransmissions(const std::optional<RetransAssessment>& assessment,
                                       std::optional<ProblemDevice> device);

    // "lumx/" + node id + "/" + engine id + "/nosrc"; only for engines in use with inputs.
    static ProblemCall luminexNoSource(const ProblemDevice& node, const Luminex::Engine& engine);

    // "ndi/src/" + name; active while no NDI source of that name is seen.
    static ProblemCall ndiSource(const std::string& sourceName, bool active);
    // The sample problem of the rendered network views.
    static ProblemCall ndiSample();
    // "ndi/ds/" + host; active only once a connection test has failed.
    static ProblemCall ndiDiscoveryServer(const std::string& host, std::optional<bool> reachable);
};

}  // namespace qv
