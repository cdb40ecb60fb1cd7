#pragma once
// The server's saved show profiles as its clients see them (mirrored as "profiles"): the name of
// the profile it last saved or loaded, and one summary line per profile file. The profiles' own
// contents never travel. Every key is required when read; fromJSON throws RemoteDecodingError.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct ShowProfileInfo {
    std::string file;  // the file name with its extension, no folder
    std::string name;
    std::string notes;
    Clock::WallTime saved{};
    std::string appVersion;
    std::string summary;

    bool operator==(const ShowProfileInfo&) const = default;
};

struct ShowProfilesRemoteState {
    std::string current;  // empty when none
    std::vector<ShowProfileInfo> entries;

    bool operator==(const ShowProfilesRemoteState&) const = default;

    nlohmann::json toJSON() const;
    static std::optional<ShowProfilesRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
