#pragma once
// The decisions of the meter memory window as plain functions: which placeholder an unsupported
// meter gets, when the download button is usable, which periods of use are marked, the length and
// end texts of a period, the list height and the name proposed for the CSV export.
#include <optional>
#include <string>

#include "core/meterweb/DeviceSession.h"
#include "platform/Clock.h"

namespace qv {

class DeviceMemoryModel;

struct MemoryPlaceholder {
    std::string title;
    std::string description;
};

namespace memorywindow {

// The placeholder of a meter whose memory cannot be read: a Janitza meter (or a vanished
// monitor) is told to switch to Ethernet, any other profile that its memory is out of reach.
MemoryPlaceholder unavailable(bool monitorGone, bool janitzaNative);

// "2 Std., 30 Min." below one day, "1 T., 3 Std." from one day on; at most two units, zero units
// left out; empty for a negative or non-finite length.
std::string durationText(double seconds);

// "Dauer: …" for a valid range; the red warning when `from` is not before `to`.
bool rangeValid(Clock::WallTime from, Clock::WallTime to);
std::string rangeText(Clock::WallTime from, Clock::WallTime to);

// A period is marked when the range covers it with less than one hour to spare.
bool sessionSelected(const DeviceSession& session, Clock::WallTime from, Clock::WallTime to);

// The end of a period: "HH:mm" on the start's calendar day, else "d. MMM HH:mm" (local time).
bool sameLocalDay(Clock::WallTime a, Clock::WallTime b);

// 42 points per row, at most 260.
int sessionListHeight(std::size_t rows);

bool downloadEnabled(std::size_t selected, Clock::WallTime from, Clock::WallTime to, bool scanning);
std::string downloadLabel(std::size_t selected);

// "Aufzeichnung 0 · Minutenwerte", "Aufzeichnung 2".
std::string recordHeading(int record);

// "Energie aus Zählerstand, Auflösung ±… (Gerät liefert 6 Stellen)."; none for a resolution of 0.
std::optional<std::string> resolutionLine(double counterResolution);

// "<meter> Speicher yyyy-MM-dd.csv" with "UMG" for a vanished monitor and the local date of
// `day` (the loaded range's start, or now).
std::string exportFileName(const std::optional<std::string>& meterName, Clock::WallTime day);

}  // namespace memorywindow
}  // namespace qv
