#pragma once
// The text export of a meter's alarm log: semicolon-separated, one line per event from the oldest
// to the newest, lines joined by CR LF without a break after the last.
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/alarms/AlarmEvent.h"

namespace qv {
inline namespace alarms {

class AlarmLogExport {
public:
    AlarmLogExport() = delete;

    static constexpr std::string_view header = "Zeitpunkt;Gerät;Art;Stufe;Meldung;Quittiert";

    // `events` newest first, as the engine keeps them. Dates in the machine's time zone.
    static std::string csv(const std::vector<AlarmEvent>& events, const std::string& deviceName);

    // One field made safe for spreadsheets: a field that begins with "=", "+", "-", "@", a tab or a
    // carriage return gets a leading "'" so it is not run as a formula; a field that contains ";",
    // a quote or a line break is enclosed in quotes, with inner quotes doubled.
    static std::string field(std::string_view text);
};

}  // namespace alarms
}  // namespace qv
