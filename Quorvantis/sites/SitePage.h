#pragma once
// The power-quality figures of a site page: voltage band, frequency, power factor, star point,
// residual current, smallest reserve and energy, each with an optional position on its tolerance
// bar (0..1, 0.5 = nominal where there is one) and a level.
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/sites/SiteLevel.h"
#include "Quorvantis/sites/SiteTracker.h"

namespace qv {

struct SitePower;

struct SitePage {
    struct Figure {
        std::string id;  // "volt", "hertz", "pf", "u0", "rcm", "reserve", "energy"
        std::string label;
        std::string text;
        std::optional<double> position;
        SiteLevel level = SiteLevel::none;
        std::optional<std::string> note;
        std::optional<std::string> source;
    };

    // Thresholds from the global set of Limits::settings(); the reference time of the notes from
    // SiteTracker::shared(). `tracked` may be null.
    static std::vector<Figure> figures(const SitePower& power, const SiteTracker::Stats* tracked);
};

}  // namespace qv
