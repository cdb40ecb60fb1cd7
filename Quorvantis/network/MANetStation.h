#pragma once
// One grandMA2 or grandMA3 station heard on MA-Net, as the packet refresh builds it once a second.
// One record per generation and address: `id()` is "MA-Net2/10.0.0.7" or "MA-Net3/10.0.0.7".
#include "NetCore/lighting/MANet.h"
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct MANetStation {
    std::string ip;
    MANet::Version version = MANet::Version::ma2;
    std::vector<std::string> channels;  // destination addresses, ascending
    double packetsPerSecond = 0;
    std::vector<std::string> texts;     // most frequent first, at most 12
    std::vector<std::string> versions;  // the announced software version, public form, or empty
    Clock::WallTime lastSeen;
    std::string interface;
    MANet::Announce info;
    std::optional<std::vector<std::string>> announcedNames;

    std::string id() const;
    bool operator==(const MANetStation&) const = default;

    // Keys in field order, "announcedNames" only when present; reading needs every other key.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    static std::optional<MANetStation> fromJSON(const nlohmann::json& json,
                                                JSONDateForm dates = JSONDateForm::referenceSeconds);
};

}  // namespace qv
