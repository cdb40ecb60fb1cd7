#include "Quorvantis/sites/SitePower.h"

#include <algorithm>
#include <cmath>

namespace qv {

double SiteFeed::maxAmps() const {
    if (amps.empty()) return 0;
    return *std::max_element(amps.begin(), amps.end());
}

int SiteFeed::maxPhase() const {
    if (amps.empty()) return 0;
    return static_cast<int>(std::max_element(amps.begin(), amps.end()) - amps.begin());
}

std::optional<double> SiteFeed::load() const {
    if (!rating) return std::nullopt;
    if (!(rating->amps > 0)) return 0.0;
    return maxAmps() / rating->amps * 100;
}

std::optional<double> SiteFeed::reserve() const {
    if (!rating) return std::nullopt;
    return rating->amps - maxAmps();
}

std::optional<double> SiteFeed::imbalance() const {
    if (amps.size() != 3) return std::nullopt;
    const double m = maxAmps();
    if (!(m > 0)) return std::nullopt;
    if (rating ? m < 0.25 * rating->amps : m < 10) return std::nullopt;
    const double low = *std::min_element(amps.begin(), amps.end());
    return (m - low) / m * 100;
}

std::vector<double> SiteFeed::usedVolts() const {
    std::vector<double> used;
    for (size_t i = 0; i < volts.size(); ++i)
        if (volts[i] > 50 || livePhases.count(static_cast<int>(i))) used.push_back(volts[i]);
    return used;
}

std::optional<double> SiteFeed::neutralForLimits() const {
    if (neutral && neutralComputed) return std::max(*neutral, *neutralComputed);
    if (neutral) return neutral;
    return neutralComputed;
}

std::optional<SitePower::NamedValue> SitePower::worstLoad() const {
    std::optional<NamedValue> worst;
    for (const auto& f : feeds) {
        const auto load = f.load();
        if (!load) continue;
        if (!worst || *load > worst->value) worst = NamedValue{f.name, *load};
    }
    return worst;
}

std::optional<SitePower::Reserve> SitePower::reserve() const {
    std::optional<Reserve> smallest;
    for (const auto& f : feeds) {
        const auto r = f.reserve();
        if (!r) continue;
        if (!smallest || *r < smallest->amps) smallest = Reserve{f.name, f.maxPhase(), *r};
    }
    return smallest;
}

std::optional<SitePower::NamedValue> SitePower::starPoint() const {
    std::optional<NamedValue> highest;
    for (const auto& f : feeds)
        if (f.starPoint && (!highest || *f.starPoint > highest->value)) highest = NamedValue{f.name, *f.starPoint};
    return highest;
}

std::optional<SitePower::NamedValue> SitePower::rcm() const {
    std::optional<NamedValue> highest;
    for (const auto& f : feeds)
        if (f.rcm && (!highest || *f.rcm > highest->value)) highest = NamedValue{f.name, *f.rcm};
    return highest;
}

std::optional<double> SitePower::hertz() const {
    double sum = 0;
    int count = 0;
    for (const auto& f : feeds) {
        if (f.hertz && *f.hertz > 40) {
            sum += *f.hertz;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

std::optional<SitePower::Range> SitePower::voltRange() const {
    std::optional<Range> range;
    for (const auto& f : feeds) {
        for (double v : f.usedVolts()) {
            if (!range) {
                range = Range{v, v};
            } else {
                range->min = std::min(range->min, v);
                range->max = std::max(range->max, v);
            }
        }
    }
    return range;
}

std::optional<double> SitePower::powerFactor() const {
    double p = 0, s = 0;
    for (const auto& f : feeds) {
        if (f.watts && f.va && *f.va > 1) {
            p += *f.watts;
            s += *f.va;
        }
    }
    if (!(s > 1)) return std::nullopt;
    return std::min(std::fabs(p) / s, 1.0);
}

}  // namespace qv
