#pragma once
// The toolbar of a meter's page as plain rules: the proposed name of a new CSV recording and the
// labels, symbols and tooltips of the recording and connect buttons by the meter's state.
#include <string>

#include "platform/Clock.h"

namespace qv {

namespace detailpage {

// "<meter name> 2025-05-03T14-05-09.csv": the time in UTC, to the second, ":" replaced by "-".
std::string recordingFileName(const std::string& meterName, Clock::WallTime now);

struct ButtonLook {
    std::string label;
    std::string symbol;
    std::string toolTip;
};
// "Aufzeichnen" / "Aufzeichnung stoppen"; the tooltip says where a client's file goes.
ButtonLook recordingButton(bool recording, bool clientMode);
// "Trennen" while the meter runs, else "Verbinden".
ButtonLook connectButton(bool running);

inline constexpr const char* recordingMessage = "Messwerte werden bei jeder Abfrage angehängt (Semikolon-getrennt).";
inline constexpr const char* recordingFailedTitle = "Aufzeichnung fehlgeschlagen";
inline constexpr const char* memoryOnClientTitle = "Nur ohne Client-Modus";
inline constexpr const char* memoryOnClientText =
    "Den Gerätespeicher liest Quorvantis direkt am Messgerät – im Client-Modus geht das noch nicht über den Server.";

}  // namespace detailpage

}  // namespace qv
