#include "Quorvantis/sites/SitePage.h"

#include <cmath>

#include "Quorvantis/sites/SiteFormat.h"
#include "Quorvantis/sites/SitePower.h"
#include "core/limits/Limits.h"

namespace qv {

namespace {

double clamp01(double v) {
    if (!(v > 0)) return std::isnan(v) ? v : 0.0;
    return v < 1 ? v : 1.0;
}

SitePage::Figure named(const char* id, const char* label) {
    SitePage::Figure f;
    f.id = id;
    f.label = label;
    return f;
}

std::string referenceText() {
    const auto& tracker = SiteTracker::shared();
    return std::string(tracker.referenceIsShow() ? "seit Showbeginn " : "seit ") + SiteFormat::time(tracker.reference());
}

}  // namespace

std::vector<SitePage::Figure> SitePage::figures(const SitePower& power, const SiteTracker::Stats* tracked) {
    const LimitSet limits = Limits::settings().global;
    std::vector<Figure> out;

    if (const auto range = power.voltRange()) {
        Figure f = named("volt", "Spannung");
        const auto low = SiteFormat::number(range->min, 0);
        const auto high = SiteFormat::number(range->max, 0);
        f.text = low == high ? low + " V" : low + "\u2013" + high + " V";
        const double nominal = limits.nominalVolt;
        const double extreme =
            std::fabs(range->min - nominal) > std::fabs(range->max - nominal) ? range->min : range->max;
        f.position = clamp01((extreme - nominal) / nominal * 4 + 0.5);
        f.level = std::max(siteLevel(limits.volt(range->min)), siteLevel(limits.volt(range->max)));
        if (tracked && tracked->voltMin && tracked->voltMax) {
            f.note = SiteFormat::number(*tracked->voltMin, 0) + "\u2013" + SiteFormat::number(*tracked->voltMax, 0) +
                     " V " + referenceText();
        }
        for (const auto& feed : power.feeds) {
            bool found = false;
            for (double v : feed.volts) found = found || v == extreme;
            if (found) {
                f.source = feed.name;
                break;
            }
        }
        out.push_back(std::move(f));
    }

    if (const auto hertz = power.hertz()) {
        Figure f = named("hertz", "Frequenz");
        f.text = SiteFormat::number(*hertz, 2) + " Hz";
        f.position = clamp01((*hertz - limits.nominalHertz) / 1.25 + 0.5);
        f.level = siteLevel(limits.hertz(*hertz));
        if (tracked && tracked->hertzMin && tracked->hertzMax) {
            f.note = SiteFormat::number(*tracked->hertzMin, 2) + "\u2013" + SiteFormat::number(*tracked->hertzMax, 2) +
                     " Hz " + referenceText();
        }
        for (const auto& feed : power.feeds) {
            if (feed.hertz) {
                f.source = feed.name;
                break;
            }
        }
        out.push_back(std::move(f));
    }

    if (const auto pf = power.powerFactor()) {
        Figure f = named("pf", "cos φ");
        f.text = SiteFormat::number(*pf, 2);
        f.position = clamp01((*pf - 0.5) * 2);
        f.level = *pf < limits.powerFactorWarn ? SiteLevel::warn : SiteLevel::ok;
        const SiteFeed* lowest = nullptr;
        for (const auto& feed : power.feeds)
            if (feed.pf && (!lowest || *feed.pf < *lowest->pf)) lowest = &feed;
        if (lowest) f.source = lowest->name;
        out.push_back(std::move(f));
    }

    if (const auto star = power.starPoint()) {
        Figure f = named("u0", "Sternpunkt");
        f.text = SiteFormat::number(star->value, 1) + " V";
        f.position = clamp01(star->value / 6);
        f.level = siteLevel(limits.starPoint(star->value));
        f.source = star->name;
        out.push_back(std::move(f));
    }

    if (const auto rcm = power.rcm()) {
        Figure f = named("rcm", "FI");
        f.text = SiteFormat::number(rcm->value * 1000, 0) + " mA";
        f.position = clamp01(rcm->value / limits.rcdTrip);
        f.level = siteLevel(limits.rcm(rcm->value));
        f.source = rcm->name;
        out.push_back(std::move(f));
    }

    if (const auto reserve = power.reserve()) {
        Figure f = named("reserve", "Reserve");
        f.text = SiteFormat::number(reserve->amps < 0 ? 0.0 : reserve->amps, 0) + " A";
        const auto worst = power.worstLoad();
        f.level = worst ? siteLevel(limits.load(worst->value)) : SiteLevel::none;
        f.note = "L" + std::to_string(reserve->phase + 1) + " · " + reserve->name;
        out.push_back(std::move(f));
    }

    if (tracked && tracked->kWh > 0) {
        Figure f = named("energy", "Energie");
        f.text = SiteFormat::number(tracked->kWh, tracked->kWh < 100 ? 1 : 0) + " kWh";
        f.level = SiteLevel::ok;
        f.note = referenceText();
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace qv
