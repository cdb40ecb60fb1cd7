#pragma once
// The network monitor's lock-guarded collector of data that the receive queues find for the
// network extras. For now it holds the Art-Net timecodes by sender address.
#include "NetCore/lighting/ArtNet.h"
#include "platform/Clock.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace qv {

struct ExtrasAccumulator {
    std::mutex lock;
    std::map<std::string, std::pair<ArtNet::TimeCode, Clock::WallTime>> timecodes;  // under `lock`
};

}  // namespace qv
