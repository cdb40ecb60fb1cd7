#pragma once
// A sub-meter started in the past: its baseline is the counter now minus the energy that the meter's
// own recording memory shows since that start (the power recorded each minute, integrated). Works
// for Janitza meters of the native profile over Modbus TCP; a client asks the server
// ("submeters.backfill"). The pure steps are public for the tests.
//
//   qv::SubMeterBackfill::baseline(SubMeterQuantity::activeImport, since, monitor,
//       [](std::optional<SubMeterBackfill::Result> r, std::exception_ptr error) { ... });
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvantis/meters/SubMeterQuantity.h"
#include "core/meterweb/RecordPoint.h"
#include "platform/Clock.h"

namespace qv {

class DeviceMonitor;

// A backfill that is not possible; what() is the German sentence shown unchanged.
class SubMeterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static SubMeterError noMemory(const std::string& text) { return SubMeterError(text); }
    static SubMeterError noCounter() { return SubMeterError("Aktueller Zählerstand konnte nicht gelesen werden."); }
};

// The argument of the action "submeters.backfill" (remote-state JSON: the date in seconds since 1970).
struct SubMeterBackfillRequest {
    std::string id;  // meter id
    SubMeterQuantity quantity = SubMeterQuantity::activeImport;
    Clock::WallTime since;

    nlohmann::json toJSON() const;
    static std::optional<SubMeterBackfillRequest> fromJSON(const nlohmann::json& json);
};

class SubMeterBackfill {
public:
    SubMeterBackfill() = delete;

    struct Result {
        double baseline = 0;  // the counter at the start, in the quantity's unit
        std::string note;     // where it came from, shown on the tile
        bool operator==(const Result&) const = default;

        nlohmann::json toJSON() const;
        static std::optional<Result> fromJSON(const nlohmann::json& json);  // both keys required
    };

    static constexpr const char* actionName = "submeters.backfill";
    static constexpr const char* needsMemoryText =
        "Ein Start in der Vergangenheit braucht den Gerätespeicher – nur bei Janitza-UMG über Ethernet (Modbus TCP) "
        "verfügbar.";
    static constexpr const char* serverTooOldText = "Server kann das noch nicht (Update nötig)";
    // Neighbouring memory points further apart than this, or a last point older than this, add nothing.
    static constexpr double maxGapSeconds = 600;

    // `done` runs on the main queue with the result or the error (SubMeterError, the Modbus read's,
    // the web interface's, or on a client the action's). Main queue.
    using Done = std::function<void(std::optional<Result> result, std::exception_ptr error)>;
    static void baseline(SubMeterQuantity quantity, Clock::WallTime since, const std::shared_ptr<DeviceMonitor>& monitor,
                         Done done);

    // "_PLN[3]", "_QLN[3]" or "_SLN[3]": the all-phase power whose points are integrated.
    static std::string memoryVariable(SubMeterQuantity quantity);
    // The part of a recorded power value that the quantity counts.
    static double counted(SubMeterQuantity quantity, double value);
    // Energy of the points (ascending time) up to `now` by the trapezoid rule, gaps skipped.
    static double integrate(SubMeterQuantity quantity, const std::vector<RecordPoint>& points, Clock::WallTime now);
    // Two holding registers as one 32-bit float, first register the high half; none for a reply
    // of fewer than two registers or a value that is not finite.
    static std::optional<double> counterFromRegisters(std::span<const std::uint16_t> words);
    // "Aus Gerätespeicher (61 Minutenwerte)" and so on.
    static std::string note(const std::vector<RecordPoint>& points, Clock::WallTime since);
    // The result for a counter reading and the fetched points.
    static Result compute(SubMeterQuantity quantity, double counter, const std::vector<RecordPoint>& points,
                          Clock::WallTime since, Clock::WallTime now);
};

}  // namespace qv
