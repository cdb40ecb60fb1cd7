#include "Quorvantis/ui/meters/DetailPageRules.h"

#include <fmt/format.h>

#include <ctime>

namespace qv::detailpage {

std::string recordingFileName(const std::string& meterName, Clock::WallTime now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{} {:04}-{:02}-{:02}T{:02}-{:02}-{:02}.csv", meterName, utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

ButtonLook recordingButton(bool recording, bool clientMode) {
    const std::string tip = clientMode
                                ? "Messwerte auf dem Server als CSV aufzeichnen – beim Stoppen kommt die Datei in den "
                                  "Downloads-Ordner"
                                : "Messwerte als CSV aufzeichnen";
    if (recording) return {"Aufzeichnung stoppen", "stop.circle.fill", tip};
    return {"Aufzeichnen", "record.circle", tip};
}

ButtonLook connectButton(bool running) {
    // The texts name the shortcut as the keyboard here has it, like the status line.
    if (running) return {"Trennen", "pause.fill", "Abfrage stoppen (Ctrl+R)"};
    return {"Verbinden", "play.fill", "Abfrage starten (Ctrl+R)"};
}

}  // namespace qv::detailpage
