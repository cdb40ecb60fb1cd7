// The health engine's state file "Netzwerk-Gesundheit.json": any text decodes without failing,
// and a state that was read once comes back unchanged from every further save.

#include "Quorvantis/health/HealthStateFile.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    HealthStateFile state;
    NetProblem problem;
    problem.id = "off/00000000-0000-4000-8000-000000000001";
    problem.deviceID = "00000000-0000-4000-8000-000000000001";
    problem.device = "Pult";
    problem.text = "nicht erreichbar (10.0.0.1)";
    problem.end = fromReferenceSeconds(787000020.5);
    problem.clearedArgs = std::vector<std::string>{"A", "B"};
    state.resolved = {problem};
    state.deviceMaintenance[*problem.deviceID] = *fromReferenceSeconds(787000000.0);
    state.maxSpeed["00000000-0000-4000-8000-000000000002/3"] = 1000;
    return {bytes(HealthStateFile{}.encode().value()), bytes(state.encode().value()),
            bytes(R"({"config":{"latencyMs":"nan"},"deviceMaintenance":[1,2,3],"resolved":[{}],"maxSpeed":{"a":1e30}})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = HealthStateFile::decode(qv::fuzz::text({data, size}));
    if (!first) return 0;
    const auto text = first->encode();
    require(text.has_value(), "Gesundheitszustand: was gelesen wurde, lässt sich speichern");
    const auto stored = HealthStateFile::decode(*text);
    require(stored.has_value(), "Gesundheitszustand: das Gespeicherte wird wieder gelesen");
    const auto again = HealthStateFile::decode(stored->encode().value_or(""));
    require(again.has_value() && *again == *stored, "Gesundheitszustand: Hin- und Rückweg");
    return 0;
}
