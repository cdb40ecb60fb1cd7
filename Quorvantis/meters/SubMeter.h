#pragma once
// One sub-meter ("Zwischenzähler"): a named section of a meter's energy counter from its start.
// It keeps the counter reading at the start (the baseline) and, once stopped, the frozen reading.
//
//   qv::SubMeter m;                            // fresh id, activeImport, start now
//   m.baseline = 1000; m.price = 0.40;
//   m.energy(3500);                            // 2500 (Wh)
//   m.cost(3500);                              // 1.0 (euros: the price is per kWh)
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/meters/SubMeterQuantity.h"
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

namespace qv {

struct SubMeter {
    std::string id = newID();  // canonical upper-case UUID text
    std::string name;
    SubMeterQuantity quantity = SubMeterQuantity::activeImport;
    Clock::WallTime start = clock().now();
    std::optional<double> baseline;  // unset while waiting for the first reading
    std::string baselineNote;
    std::optional<Clock::WallTime> stoppedAt;
    std::optional<double> stopValue;
    std::optional<double> price;  // per kWh; unset: no cost

    bool operator==(const SubMeter&) const = default;

    bool isRunning() const { return !stoppedAt; }

    // Energy since the start in the quantity's unit: the stop value (else `current`) minus the
    // baseline; a counter that went backwards gives 0, except for the net quantity. Unset without
    // baseline or a finite reading.
    std::optional<double> energy(std::optional<double> current) const;
    // The price times the energy in kWh; unset without price, for reactive and apparent energy, or
    // where energy() is unset.
    std::optional<double> cost(std::optional<double> current) const;

    // The record with dates in the given form: referenceSeconds for the stored list and the
    // synchronised setting, unixSeconds inside the client protocol's mirrored state. Unset optionals
    // are left out.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::referenceSeconds) const;
    // Needs "id", "name", "quantity" (one of the five labels), "start" and "baselineNote"; a
    // present optional member of the wrong kind also makes it unreadable.
    static std::optional<SubMeter> fromJSON(const nlohmann::json& json,
                                            JSONDateForm dates = JSONDateForm::referenceSeconds);

    static std::string newID();
};

// A decoded list: the readable sub-meters in order, and the items that could not be read (an
// unknown quantity, say) kept verbatim so that a later save can write them back unchanged.
struct SubMeterList {
    std::vector<SubMeter> meters;
    std::vector<nlohmann::json> unreadable;
    bool isList = false;  // false when the value was no JSON array at all
};

SubMeterList decodeSubMeters(const nlohmann::json& list, JSONDateForm dates = JSONDateForm::referenceSeconds);
nlohmann::ordered_json encodeSubMeters(const std::vector<SubMeter>& meters,
                                       JSONDateForm dates = JSONDateForm::referenceSeconds);

}  // namespace qv
