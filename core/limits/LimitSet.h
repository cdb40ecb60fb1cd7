#pragma once
// One complete set of thresholds against which the whole system judges measured values, with its
// range check and the judging rules.
//
// Every field is a double. The JSON key of a field is its name. A decoded set has always passed
// sanitize(): implausible values are replaced by their defaults and each replacement is reported in
// one German sentence through the replaceable hook LimitSet::report.
//
// Judging: absolute thresholds count from equality, relative deviations must be exceeded, floors
// must be undershot; no hysteresis. An absent value and a NaN value are judged as "no value".
#include <array>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits/LimitLevel.h"

namespace qv {

struct LimitSet {
    double nominalVolt = 230;         // V, nominal line-to-neutral voltage
    double nominalHertz = 50;         // Hz
    double rcdTrip = 0.03;            // A, rated tripping current of the RCD
    double loadWarn = 80;             // % of the fuse rating, highest phase
    double loadBad = 100;             // %
    double voltWarn = 0.06;           // relative deviation from nominalVolt
    double voltBad = 0.1;             // relative deviation
    double voltMin = 100;             // V, below this a phase counts as failed
    double hertzWarn = 0.2;           // Hz deviation
    double hertzBad = 0.5;            // Hz deviation
    double rcmWarn = 0.5;             // fraction of rcdTrip
    double rcmBad = 0.7;              // fraction of rcdTrip
    double imbalanceWarn = 30;        // %
    double neutralMinPhase = 1;       // A
    double starWarn = 3;              // V, star-point displacement U0
    double starBad = 5;               // V
    double powerFactorWarn = 0.9;     // cos phi
    double upsRuntimeMinutes = 10;    // min
    double uplinkWarn = 70;           // %
    double uplinkBad = 90;            // %
    double cpuWarn = 75;              // %
    double cpuBad = 90;               // %
    double poeWarn = 85;              // %
    double poeBad = 95;               // %
    double pingLatencyMs = 50;        // ms
    double pingLossPercent = 10;      // %
    double deviceTempC = 70;          // °C
    double serverTempWarn = 80;       // °C
    double serverTempBad = 85;        // °C
    double serverDiskWarn = 90;       // %
    double serverDiskBad = 97;        // %
    double serverRAMWarn = 90;        // %

    // One field: its JSON key, where it lives, its default and the closed range sanitize() accepts.
    struct Field {
        std::string_view name;
        double LimitSet::*member;
        double defaultValue;
        double low;
        double high;
    };
    static constexpr std::size_t fieldCount = 32;
    static const std::array<Field, fieldCount>& fields();  // in stored order
    static const Field* field(std::string_view name);      // nullptr for an unknown name

    // Equal when all fields compare equal as doubles (a set holding NaN never equals itself).
    bool operator==(const LimitSet& other) const;

    // Applies the range check in place and returns its messages in check order; empty when the set
    // was already sound. The message forms are read back by the settings screen:
    //   "{field} {value} außerhalb {low}…{high}"
    //   "{label}: Warnung {warning} nicht unter Fehler {alarm}"
    //   "voltMin {voltMin} nicht unter nominalVolt {nominalVolt}"
    std::vector<std::string> sanitize();

    // Receives the messages of one decoded set. Replaced only by self-tests, which run alone.
    using Reporter = std::function<void(const std::vector<std::string>&)>;
    static Reporter report;
    // Writes "Grenzwerte: " + messages joined by "; " + " – dort gilt der Standardwert" to stdout.
    static void defaultReport(const std::vector<std::string>& messages);

    // Decoding: none only when `value` is not an object. Missing, null, non-number and non-finite
    // members take their default silently; then sanitize() runs and a non-empty result is reported
    // once. Unknown members are ignored.
    static std::optional<LimitSet> fromJSON(const nlohmann::json& value);
    // The 32 keys as numbers (non-finite values stay non-finite; see LimitSettings::encode).
    nlohmann::json toJSON() const;
    bool allFinite() const;

    // Judging. Absent or NaN values give LimitLevel::none (upsRuntimeLow: false).
    LimitLevel load(std::optional<double> percent) const;
    LimitLevel volt(std::optional<double> volts) const;
    LimitLevel hertz(std::optional<double> hertz) const;
    LimitLevel rcm(std::optional<double> amps) const;
    LimitLevel imbalance(std::optional<double> percent) const;
    LimitLevel neutral(std::optional<double> amps, double maxPhase) const;
    LimitLevel starPoint(std::optional<double> volts) const;
    LimitLevel powerFactor(std::optional<double> factor) const;
    LimitLevel uplink(std::optional<double> percent) const;
    LimitLevel cpu(std::optional<double> percent) const;
    LimitLevel poe(std::optional<double> percent) const;
    bool upsRuntimeLow(std::optional<double> minutes) const;
    // Never none; absent and NaN numbers are skipped.
    LimitLevel server(std::optional<double> cpuTemp, std::optional<double> diskPercent,
                      std::optional<double> ramPercent, bool undervoltage, bool throttled) const;
};

// Replaces LimitSet::report for its lifetime and puts the previous hook back afterwards.
class ScopedLimitReport {
public:
    explicit ScopedLimitReport(LimitSet::Reporter reporter);
    ~ScopedLimitReport();
    ScopedLimitReport(const ScopedLimitReport&) = delete;
    ScopedLimitReport& operator=(const ScopedLimitReport&) = delete;

private:
    LimitSet::Reporter previous_;
};

}  // namespace qv
