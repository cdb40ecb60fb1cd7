#pragma once
// The two JSON forms of the alarm records. Stored form (user defaults "alarms." and "alarmlog."):
// dates are seconds since 2001-01-01 UTC and numbers are JSON numbers. Remote form (the mirrored
// state of client mode): dates are seconds since 1970, and a number may also arrive as one of the
// strings "inf", "-inf", "nan".
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace qv {
inline namespace alarms {

enum class AlarmJSONForm { stored, remote };

class AlarmJSON {
public:
    AlarmJSON() = delete;

    // A date as the JSON number of the form.
    static double seconds(Clock::WallTime time, AlarmJSONForm form);
    static std::optional<Clock::WallTime> date(const nlohmann::json& value, AlarmJSONForm form);
    // A double member: a JSON number; in the remote form also "inf", "-inf", "nan".
    static std::optional<double> number(const nlohmann::json& value, AlarmJSONForm form);
    // An integer member: a JSON number without fraction that fits an int.
    static std::optional<int> integer(const nlohmann::json& value);

    // The text of a record (keys in field order), or none when it holds a number that is not finite:
    // such a value has no JSON text, and the caller keeps what is stored.
    static std::optional<std::string> storedText(const nlohmann::ordered_json& value);
    // The value of a stored text: a JSON text held as data (either form of StoredJSON), as a string
    // or as the value itself.
    static std::optional<nlohmann::json> parseStored(const nlohmann::json& stored);
};

}  // namespace alarms
}  // namespace qv
