#pragma once
// The JSON payloads of the meter actions between a client and its server ("id" is the meter's id
// as UUID text, read in either case and kept upper-case; dates are seconds since 1970). fromJSON
// gives none when a required key is missing, has the wrong type, is no UUID or an integer does not
// fit its width; keys it does not know are ignored.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Quorvantis/recording/RecordingFile.h"
#include "platform/Clock.h"

namespace qv {

struct MeterRef {  // "meter.connect", "meter.disconnect" (from stop()), "meter.clearHistory", ...
    std::string id;
    nlohmann::json toJSON() const;
    static std::optional<MeterRef> fromJSON(const nlohmann::json& json);
};

struct MeterDisconnect {  // "meter.disconnect" from the user
    std::string id;
    std::optional<bool> persist;
    nlohmann::json toJSON() const;
    static std::optional<MeterDisconnect> fromJSON(const nlohmann::json& json);
};

struct MeterRecord {  // "meter.record"
    std::string id;
    bool on = false;
    std::string name;
    nlohmann::json toJSON() const;
    static std::optional<MeterRecord> fromJSON(const nlohmann::json& json);
};

struct MeterRawRead {  // "meter.readRaw"
    std::string id;
    std::uint8_t function = 3;
    std::uint16_t address = 0;
    std::uint16_t count = 1;
    nlohmann::json toJSON() const;
    static std::optional<MeterRawRead> fromJSON(const nlohmann::json& json);
};

struct MeterWriteConfirm {  // "meter.clearDeviceMinMax"
    std::string id;
    bool confirm = false;
    nlohmann::json toJSON() const;
    static std::optional<MeterWriteConfirm> fromJSON(const nlohmann::json& json);
};

struct AlarmAck {  // "alarms.ack": one event of the meter's alarm log
    std::string id;
    std::string event;
    nlohmann::json toJSON() const;
    static std::optional<AlarmAck> fromJSON(const nlohmann::json& json);
};

struct MeterHistoryRequest {  // "meter.history"
    std::string id;
    std::optional<Clock::WallTime> since;
    nlohmann::json toJSON() const;
    static std::optional<MeterHistoryRequest> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
