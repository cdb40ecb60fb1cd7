#pragma once
// The live power feeds of one site and the power figures derived from them. Plain values; thresholds
// come from the global set of Limits::settings() at the moment of each computation.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// One live feed: a power meter or a networked power distribution board.
struct SiteFeed {
    struct Rating {
        std::string name;
        double amps = 0;
    };

    std::string key;                // "meter:<ID>" or "rack:<MAC>"
    std::string name;
    std::vector<double> amps;       // phase currents L1..L3, A
    std::optional<double> watts;    // active power, W
    std::optional<double> va;       // apparent power, VA (meters only)
    std::vector<double> volts;      // phase-to-neutral voltages, finite values only
    std::set<int> livePhases;       // phase indices 0..2 that have been seen live
    std::optional<double> hertz;
    std::optional<double> pf;       // power factor 0..1
    std::optional<double> neutral;  // chosen neutral current, A
    bool neutralMeasured = false;
    std::optional<double> neutralComputed;
    std::optional<double> neutralImplausibleI4;
    std::optional<double> starPoint;  // U0, V
    std::optional<double> rcm;        // residual current, A
    std::optional<Rating> rating;     // connector rating

    double maxAmps() const;   // largest phase current, 0 without phases
    int maxPhase() const;     // index of the first largest phase current
    std::optional<double> load() const;     // % of the rating (0 for a rating not above 0)
    std::optional<double> reserve() const;  // rating minus the largest phase current
    std::optional<double> imbalance() const;
    // The voltages of the phases in use: above 50 V, or a phase that has been live (a live phase
    // that has fallen to 0 V counts).
    std::vector<double> usedVolts() const;
    std::optional<double> neutralForLimits() const;
};

struct SitePower {
    std::vector<SiteFeed> feeds;
    std::vector<double> amps{0, 0, 0};
    std::optional<double> watts;
    bool estimated = false;

    struct NamedValue {
        std::string name;
        double value = 0;
    };
    struct Reserve {
        std::string name;
        int phase = 0;
        double amps = 0;
    };
    struct Range {
        double min = 0;
        double max = 0;
    };

    std::optional<NamedValue> worstLoad() const;  // highest load among rated feeds, percent
    std::optional<Reserve> reserve() const;       // smallest reserve among rated feeds
    std::optional<NamedValue> starPoint() const;  // highest U0, volts
    std::optional<NamedValue> rcm() const;        // highest residual current, amps
    std::optional<double> hertz() const;          // mean of the feed frequencies above 40 Hz
    std::optional<Range> voltRange() const;       // over every feed's usedVolts()
    std::optional<double> powerFactor() const;    // sum P / sum S over feeds with VA > 1
};

}  // namespace qv
