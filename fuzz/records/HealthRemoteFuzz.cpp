// The mirrored health state a client receives ("health", "healthlog"): any bytes decode without
// failing, and a state read once comes back unchanged through the remote-state coder.

#include <nlohmann/json.hpp>

#include "Quorvantis/health/HealthRemoteState.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "FuzzSupport.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    HealthRemoteState state;
    state.maintenanceUntil = Clock::WallTime{} + std::chrono::seconds(1700000000);
    state.detectedVLAN["0A1B2C3D-0000-4000-8000-00000000000A"] = 20;
    state.missingAdapters = {"USB-Adapter"};
    state.maSessions = {MASession{"ma3/abc", MANet::Version::ma3, "FOH", "10.0.0.2", {}}};
    return {bytes(RemoteStateJSON::encode(HealthRemoteState{}.toJSON())), bytes(RemoteStateJSON::encode(state.toJSON())),
            bytes(R"({"problems":[{}],"config":{"latencyMs":"inf"},"hostReboots":{"x":["nan"]}})")};
}

}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    nlohmann::json json;
    try {
        json = RemoteStateJSON::decode(fuzz::text({data, size}));
    } catch (const RemoteDecodingError&) {
        return 0;
    }
    if (const auto first = HealthRemoteState::fromJSON(json)) {
        const auto wire = RemoteStateJSON::encode(first->toJSON());
        const auto again = HealthRemoteState::fromJSON(RemoteStateJSON::decode(wire));
        fuzz::require(again.has_value(), "Gesundheit (Spiegel): das Gesendete wird wieder gelesen");
        fuzz::require(RemoteStateJSON::encode(again->toJSON()) == wire, "Gesundheit (Spiegel): Hin- und Rückweg");
    }
    if (const auto log = HealthLogState::fromJSON(json)) {
        const auto again = HealthLogState::fromJSON(RemoteStateJSON::decode(RemoteStateJSON::encode(log->toJSON())));
        fuzz::require(again.has_value(), "Gesundheit (Protokoll): das Gesendete wird wieder gelesen");
    }
    return 0;
}
