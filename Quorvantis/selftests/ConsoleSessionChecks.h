#pragma once
// The infrastructure suite's console-session group: a grandMA2 master and backup in sync, the
// backup taking over, a backup on another software version, two sessions on one session number
// (a collision on one adapter, none across adapters) and the second session going away. Drives a
// health engine of its own with hand-made station records; the caller keeps it in dry-run.
#include <filesystem>
#include <functional>
#include <string>

namespace qv {

class ConsoleSessionChecks {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    // Runs the main queue for the given seconds so that timers and queued work run meanwhile.
    using Wait = std::function<void(double seconds)>;

    // The engine reads (and, in dry-run, never writes) its state in `folder`.
    static void run(const Check& check, const std::filesystem::path& folder);
    static void run(const Check& check, const std::filesystem::path& folder, const Wait& wait);
};

}  // namespace qv
