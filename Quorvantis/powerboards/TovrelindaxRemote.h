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

}  // namespace qv
