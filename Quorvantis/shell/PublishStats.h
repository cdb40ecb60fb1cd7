#pragma once
// A diagnostic for developers: how often the main stores and the meters announce changes. When
// QUORVANTIS_PUBLISH_STATS is set (its value is a file path), every 10 s one line with the counts of
// the period is appended to that file, e.g.
//
//   2025-03-01T10:15:20Z DeviceStore=2 Messgeräte=40 NetworkMonitor=10
//
// Started when the main window is first shown, in every mode; runs until the process ends. File
// errors are ignored (that period's counts are lost). Main queue only.
#include <cstdint>
#include <map>
#include <string>

#include "platform/Clock.h"

namespace qv {

class DeviceStore;
class NetworkMonitor;

class PublishStats {
public:
    PublishStats() = delete;

    static constexpr const char* variable = "QUORVANTIS_PUBLISH_STATS";

    // Watches "NetworkMonitor" (may be null), "DeviceStore", "NetHealth" (when a health source is
    // installed) and every meter present now under "Messgeräte"; only the first call with the
    // variable set has an effect.
    static void start(DeviceStore& store, NetworkMonitor* network);
    static bool isRunning();

    // One line: the time in UTC with whole seconds, a blank, the labels in byte order as
    // "label=count" separated by blanks, a line feed.
    static std::string line(Clock::WallTime time, const std::map<std::string, std::int64_t>& counts);
    // Appends to an existing file, else writes the line as the whole file; errors are ignored.
    static void write(const std::string& path, const std::string& line);

    // Tests: forgets the watches' counts and stops the timer (the watches stay installed).
    static void resetForTests();
};

}  // namespace qv
