#pragma once
// The one-time switch of "Beim Start automatisch verbinden" for meters that demonstrably delivered
// values in the 15 minutes before the start (their minute rows in the energy archive): those get
// the setting on and are connected at once; the others keep it off. The marker file "h1-migriert"
// in the data folder makes the check run at most once per data folder. Main queue only.
//
//   auto names = qv::MeterMigration::runOnce(store, qv::clock().now(), std::nullopt, std::nullopt,
//                                            [](const std::string& line) { std::cerr << line << "\n"; });
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/energy/MinuteRow.h"
#include "Quorvantis/meters/Device.h"
#include "platform/Clock.h"

namespace qv {

class DeviceStore;

class MeterMigration {
public:
    MeterMigration() = delete;

    static constexpr double window = 900;  // seconds before the start
    static inline const std::string markerName = "h1-migriert";

    // The rows of a key in [from, to); the default reads the energy archive.
    using MinuteSource = std::function<std::vector<MinuteRow>(const std::string& key, Clock::WallTime from,
                                                              Clock::WallTime to)>;
    using Log = std::function<void(const std::string& line)>;

    struct Candidate {
        Device device;
        Clock::WallTime last;  // start of the meter's latest minute row in the window
    };
    static std::vector<Candidate> candidates(const std::vector<Device>& devices, Clock::WallTime now,
                                             const MinuteSource& minutes);

    // The names of the meters switched on, in candidate order. Never fails.
    static std::vector<std::string> runOnce(DeviceStore& store, Clock::WallTime now,
                                            std::optional<std::filesystem::path> marker,
                                            std::optional<MinuteSource> minutes, const Log& log);

    // "2026-03-01T07:45:00Z"
    static std::string isoUTC(Clock::WallTime date);
};

}  // namespace qv
