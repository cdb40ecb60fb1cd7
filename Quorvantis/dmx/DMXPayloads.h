#pragma once
// The JSON payloads of the DMX test output's actions between a client and its server:
// "dmx.settings" (DMXSettings), "dmx.start" (DMXStart, answered by DMXStartResult) and "dmx.skip"
// (DMXSkip). fromJSON gives none when a required key is missing or of the wrong type, when "proto"
// is not exactly "Art-Net" or "sACN", or when the mode does not read; unknown keys are ignored.
// Non-finite settings travel as "inf", "-inf", "nan" (RemoteStateJSON).
//
//   DMXStart start{mode, settings, true};
//   client.action("dmx.start", RemoteStateJSON::encode(start.toJSON()), reply);
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

#include "Quorvantis/dmx/DMXOutputRemoteState.h"

namespace qv {

class RemoteRecordReader;

struct DMXSettings {
    double level = 1.0;
    std::string proto = "Art-Net";
    double sacnPriority = 100.0;
    double chaseStep = 1.0;
    std::set<int> universeFilter;  // written ascending
    double testStep = 3.0;
    double testColorPeriod = 0.5;
    bool testMove = true;

    bool operator==(const DMXSettings&) const = default;
    nlohmann::json toJSON() const;
    static std::optional<DMXSettings> fromJSON(const nlohmann::json& json);
    // The settings' keys of a larger record; throws RemoteDecodingError.
    static DMXSettings read(const RemoteRecordReader& r);
};

struct DMXStart {
    DMXOutputMode mode;
    DMXSettings settings;
    bool confirm = false;  // the server refuses a start without it
    nlohmann::json toJSON() const;
    static std::optional<DMXStart> fromJSON(const nlohmann::json& json);
};

struct DMXStartResult {
    std::optional<std::string> blockedBy;  // why the output did not start; none when it runs
    bool ok() const { return !blockedBy; }
    nlohmann::json toJSON() const;
    static std::optional<DMXStartResult> fromJSON(const nlohmann::json& json);
};

struct DMXSkip {
    long long delta = 0;  // test-cue steps; negative steps back
    nlohmann::json toJSON() const;
    static std::optional<DMXSkip> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
