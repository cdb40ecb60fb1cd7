#include "Quorvantis/health/LightingProblems.h"

#include <algorithm>

#include "NetCore/lighting/ArtNet.h"
#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

// Conflicts list at most this many universes, then " …".
constexpr std::size_t listedUniverses = 8;

std::string ndiText() { return "erwartete NDI-Quelle fehlt"; }

}  // namespace

std::string LightingProblems::universeLabel(const ConflictUniverse& universe) {
    const auto number = std::to_string(universe.number);
    if (universe.proto != "Art-Net") return number;
    return number + " (" + ArtNet::label(static_cast<int>(universe.number)) + ")";
}

std::string LightingProblems::conflictKey(const std::vector<ConflictSource>& sources) {
    std::vector<std::string> addresses;
    for (const auto& source : sources) addresses.push_back(source.ip);
    std::sort(addresses.begin(), addresses.end());
    return "conf/" + ProblemNumbers::join(addresses, "+");
}

void LightingProblems::sortUniverses(std::vector<ConflictUniverse>& universes) {
    std::stable_sort(universes.begin(), universes.end(), [](const auto& a, const auto& b) {
        if (a.proto != b.proto) return a.proto < b.proto;
        return a.number < b.number;
    });
}

ProblemCall LightingProblems::universeConflict(const std::vector<ConflictSource>& sources,
                                               std::vector<ConflictUniverse> universes,
                                               std::optional<ProblemDevice> device) {
    sortUniverses(universes);
    std::vector<std::string> names;
    for (const auto& source : sources) names.push_back(source.name);
    const auto joinedNames = ProblemNumbers::join(names, " \u2194 ");

    ProblemCall call;
    call.key = conflictKey(sources);
    call.active = true;
    call.device = std::move(device);
    call.name = joinedNames;
    call.text = [joinedNames, universes = std::move(universes)] {
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < universes.size() && i < listedUniverses; ++i)
            labels.push_back(universeLabel(universes[i]));
        const std::string proto = universes.empty() ? "" : universes.front().proto;
        return "Konflikt " + joinedNames + " auf " + std::to_string(universes.size()) + " " + proto +
               "-Universen (" + ProblemNumbers::join(labels, ", ") +
               (universes.size() > listedUniverses ? " \u2026" : "") + ")";
    };
    call.severity = NetSeverity::high;
    call.delay = 5;
    call.recovery = 10;
    return call;
}

ProblemCall LightingProblems::universeConflictEnded(const std::string& key) {
    ProblemCall call;
    call.key = key;
    call.active = false;
    call.severity = NetSeverity::high;
    call.recovery = 10;
    return call;
}

ProblemCall LightingProblems::retransmissions(const std::optional<RetransAssessment>& assessment,
                                              std::optional<ProblemDevice> device) {
    ProblemCall call;
    call.key = "ma/retrans";
    call.active = assessment.has_value();
    call.name = device ? device->name : "MA-Net";
    call.device = std::move(device);
    call.text = [text = assessment ? assessment->text : std::string()] { return text; };
    call.severity = assessment ? assessment->severity : NetSeverity::warning;
    call.recovery = 300;
    return call;
}

ProblemCall LightingProblems::luminexNoSource(const ProblemDevice& node, const Luminex::Engine& engine) {
    ProblemCall call;
    call.key = "lumx/" + node.id + "/" + std::to_string(engine.id) + "/nosrc";
    call.active = !engine.hasActiveSource();
    call.device = node;
    std::vector<std::string> inputs;
    for (const auto& input : engine.inputs) inputs.push_back(input.label());
    call.text = [name = engine.name, inputs = ProblemNumbers::join(inputs, ", ")] {
        return name + " (" + inputs + "): keine Quelle \u2013 am Ausgang kommen keine neuen Daten an";
    };
    call.severity = NetSeverity::high;
    call.delay = 5;
    call.recovery = 3;
    return call;
}

ProblemCall LightingProblems::ndiSource(const std::string& sourceName, bool active) {
    ProblemCall call;
    call.key = "ndi/src/" + sourceName;
    call.active = active;
    call.name = "NDI " + sourceName;
    call.text = ndiText;
    call.severity = NetSeverity::high;
    call.delay = 10;
    call.recovery = 5;
    return call;
}

ProblemCall LightingProblems::ndiSample() {
    auto call = ndiSource("CAM2", true);
    call.name = "NDI CAM2 (Nah)";
    call.delay = 0;
    call.recovery = 0;
    return call;
}

ProblemCall LightingProblems::ndiDiscoveryServer(const std::string& host, std::optional<bool> reachable) {
    ProblemCall call;
    call.key = "ndi/ds/" + host;
    call.active = reachable == false;
    call.name = "NDI-Discovery " + host;
    call.text = [] {
        return std::string(
            "NDI-Discovery-Server antwortet nicht (TCP 5959) \u2013 Quellen werden in anderen Netzen nicht gefunden");
    };
    call.severity = NetSeverity::high;
    call.delay = 20;
    call.recovery = 5;
    return call;
}

}  // namespace qv
