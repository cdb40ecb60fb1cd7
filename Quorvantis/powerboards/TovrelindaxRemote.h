#pragma once
// What a client receives of the server's power boards: the boards without their histories every
// second (part "tovrelindax"), and one board's history on request (action "tovrelindax.history").
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

namespace qv {

struct TovrelindaxRackRemote {
    Tovrelindax::Rack rack;
    std::optional<Tovrelindax::MonitoringData> data;
    std::optional<std::string> error;
    std::optional<Clock::WallTime> lastData;
};

struct TovrelindaxRemoteState {
    bool running = false;
    std::map<std::string, std::string> distributorMap;
    std::vector<TovrelindaxRackRemote> racks;
};

struct TovrelindaxHistoryRequest {
    std::string mac;
};

struct TovrelindaxHistoryRemote {
    std::string mac;
    std::vector<TovrelindaxStore::Sample> input;
    std::map<std::int64_t, std::vector<TovrelindaxStore::Sample>> channels;
};

// The JSON forms, written and read with RemoteStateJSON: keys are the field names, times seconds
// since 1970 (fractions kept), optional fields only when present, channel numbers as decimal
// text. Reading throws RemoteDecodingError (a German text) for a missing required key or a value
// of the wrong kind; other keys are ignored.
nlohmann::json toJSON(const TovrelindaxStore::Sample& sample);
nlohmann::json toJSON(const TovrelindaxRackRemote& rack);
nlohmann::json toJSON(const TovrelindaxRemoteState& state);
nlohmann::json toJSON(const TovrelindaxHistoryRequest& request);
nlohmann::json toJSON(const TovrelindaxHistoryRemote& history);
TovrelindaxStore::Sample sampleFromJSON(const nlohmann::json& json);
TovrelindaxRackRemote rackRemoteFromJSON(const nlohmann::json& json);
TovrelindaxRemoteState remoteStateFromJSON(const nlohmann::json& json);
TovrelindaxHistoryRequest historyRequestFromJSON(const nlohmann::json& json);
TovrelindaxHistoryRemote historyRemoteFromJSON(const nlohmann::json& json);

}  // namespace qv
