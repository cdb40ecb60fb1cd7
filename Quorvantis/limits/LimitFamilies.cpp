// The twelve limit families: each feeds a fixed grid of inputs through one rule and writes one line
// per input, so that any change of a rule, a default threshold, a text or a number format changes
// the family's digest.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "NetCore/snmpdevices/UPSReader.h"
#include "Quorvantis/limits/LimitsSelfTest.h"
#include "Quorvantis/alarms/AlarmPreset.h"
#include "Quorvantis/sites/NeutralCurrent.h"
#include "Quorvantis/sites/SiteLimits.h"
#include "Quorvantis/sites/SitePage.h"
#include "Quorvantis/sites/SitePower.h"
#include "core/limits/Limits.h"
#include "core/limits/ShortestDecimal.h"

namespace qv {

namespace {

const std::string arrow = " \u2192 ";

std::string number(std::optional<double> value) { return value ? shortestDecimal(*value) : "nil"; }
std::string flag(bool value) { return value ? "true" : "false"; }

// i / divisor for i = from ... to: each input is the double nearest its decimal text.
std::vector<double> grid(int from, int to, double divisor) {
    std::vector<double> values;
    for (int i = from; i <= to; ++i) values.push_back(i / divisor);
    return values;
}

using SetRule = LimitLevel (LimitSet::*)(std::optional<double>) const;
using NeutralRule = std::function<SiteLevel(std::optional<double>, double)>;

std::vector<std::string> upsLines() {
    using Source = UPSStatus::Source;
    using Battery = UPSStatus::Battery;
    std::vector<std::string> lines;
    const auto add = [&lines](const std::string& label, const std::optional<UPSStatus>& status,
                              std::optional<bool> online) {
        lines.push_back(label + arrow + std::string(name(SiteLimits::ups(status, online, 10))) + " „" +
                        SiteLimits::upsState(status, online) + "“");
    };
    add("keine Daten, online", std::nullopt, true);
    add("keine Daten, offline", std::nullopt, false);
    add("keine Daten, unbekannt", std::nullopt, std::nullopt);
    for (Source source : {Source::online, Source::battery, Source::bypass, Source::boost, Source::reducer, Source::off,
                          Source::unknown}) {
        for (Battery battery : {Battery::normal, Battery::low, Battery::depleted, Battery::fault, Battery::unknown}) {
            UPSStatus s;
            s.source = source;
            s.battery = battery;
            s.runtimeMinutes = 30.0;
            add(std::string(UPSStatus::rawValue(source)) + "/" + std::string(UPSStatus::rawValue(battery)), s, true);
        }
    }
    UPSStatus mains;
    mains.source = Source::online;
    mains.battery = Battery::normal;
    for (std::optional<double> runtime : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(5.0),
                                          std::optional<double>(9.9), std::optional<double>(10.0),
                                          std::optional<double>(10.1), std::optional<double>(30.0)}) {
        UPSStatus s = mains;
        s.runtimeMinutes = runtime;
        add("Restlaufzeit " + number(runtime) + " bei 10", s, true);
    }
    UPSStatus failed = mains;
    failed.selfTest = UPSStatus::SelfTest::failed;
    add("Selbsttest fehlgeschlagen", failed, true);
    UPSStatus alarm = mains;
    alarm.alarms = {"Testalarm"};
    add("eigener Alarm", alarm, true);
    UPSStatus covered = mains;
    covered.alarms.assign(UPSReader::coveredAlarms().begin(), UPSReader::coveredAlarms().end());
    std::sort(covered.alarms.begin(), covered.alarms.end());
    add("nur abgedeckte Alarme", covered, true);
    return lines;
}

std::vector<std::string> presetLines(const LimitSet& limits) {
    std::vector<std::string> lines;
    for (const auto& preset : AlarmPreset::allCases()) {
        for (const auto& r : preset.rules(limits)) {
            lines.push_back(std::string(preset.rawValue()) + ": Adresse " + std::to_string(r.address) + " " +
                            std::string(caseName(r.condition)) + " " + shortestDecimal(r.threshold) + " Hyst " +
                            shortestDecimal(r.hysteresis) + " Verz " + shortestDecimal(r.delay) + " " +
                            std::string(caseName(r.severity)) + " Skala " + shortestDecimal(r.displayScale) + " „" +
                            r.note + "“");
        }
    }
    return lines;
}

}  // namespace

std::vector<std::string> LimitsSelfTest::line(const std::vector<double>& inputs, const Rule& rule) {
    std::vector<std::string> lines;
    lines.reserve(inputs.size() + 1);
    lines.push_back("nil" + arrow + std::string(name(rule(std::nullopt))));
    for (double v : inputs) lines.push_back(shortestDecimal(v) + arrow + std::string(name(rule(v))));
    return lines;
}

std::string LimitsSelfTest::curve(const std::vector<std::string>& lines) {
    std::string summary;
    std::string remembered;
    for (const auto& text : lines) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t at = text.find(arrow); at != std::string::npos; at = text.find(arrow, start)) {
            parts.push_back(text.substr(start, at - start));
            start = at + arrow.size();
        }
        parts.push_back(text.substr(start));
        if (parts.size() != 2 || parts[0] == "nil") continue;
        if (parts[1] == remembered) continue;
        if (!summary.empty()) summary += ' ';
        summary += parts[0] + ":" + parts[1];
        remembered = parts[1];
    }
    return summary;
}

std::vector<std::string> LimitsSelfTest::figureLines() {
    const auto figure = [](const std::string& id, const std::function<void(SiteFeed&)>& setUp) -> std::string {
        SiteFeed feed;
        feed.key = "meter:test";
        feed.name = "Test";
        feed.amps = {10, 10, 10};
        setUp(feed);
        SitePower power;
        power.feeds = {feed};
        for (const auto& f : SitePage::figures(power, nullptr)) {
            if (f.id != id) continue;
            std::string position = "\u2013";
            if (f.position) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.6f", *f.position);
                position = buffer;
            }
            return position + " " + std::string(name(f.level));
        }
        return "fehlt";
    };
    const auto volts = [](std::vector<double> v) {
        return [v](SiteFeed& f) {
            f.volts = v;
            f.livePhases = {0, 1, 2};
        };
    };

    std::vector<std::string> lines;
    for (int i = 0; i <= 300; ++i) {
        const double v = 100 + i / 2.0;
        lines.push_back("volt " + shortestDecimal(v) + arrow + figure("volt", volts({v, v, v})));
    }
    lines.push_back("volt gemischt 207/253" + arrow + figure("volt", volts({207, 230, 253})));
    lines.push_back("volt Phase aus 0/230" + arrow + figure("volt", volts({0, 230, 230})));
    for (double f : grid(4800, 5200, 100))
        lines.push_back("hertz " + shortestDecimal(f) + arrow + figure("hertz", [f](SiteFeed& feed) { feed.hertz = f; }));
    for (int i = 0; i <= 100; ++i) {
        const double p = i / 200.0 + 0.5;
        lines.push_back("pf " + shortestDecimal(p) + arrow + figure("pf", [p](SiteFeed& feed) {
                            feed.watts = p * 10000;
                            feed.va = 10000.0;
                            feed.pf = p;
                        }));
    }
    for (double u : grid(0, 80, 10))
        lines.push_back("u0 " + shortestDecimal(u) + arrow + figure("u0", [u](SiteFeed& feed) { feed.starPoint = u; }));
    for (double r : grid(0, 40, 1000))
        lines.push_back("rcm " + shortestDecimal(r) + arrow + figure("rcm", [r](SiteFeed& feed) { feed.rcm = r; }));
    return lines;
}

std::vector<LimitsSelfTest::Family> LimitsSelfTest::families(bool useLimits) {
    const LimitSet defaults;
    const auto pick = [&](Rule siteRule, SetRule setRule) -> Rule {
        if (!useLimits) return siteRule;
        return [defaults, setRule](std::optional<double> v) { return siteLevel((defaults.*setRule)(v)); };
    };
    const NeutralRule neutral =
        useLimits ? NeutralRule([defaults](std::optional<double> v, double m) { return siteLevel(defaults.neutral(v, m)); })
                  : NeutralRule(&SiteLimits::neutral);

    std::vector<Family> out;
    out.push_back({"last", line(grid(0, 1500, 10), pick(&SiteLimits::load, &LimitSet::load))});
    out.push_back({"spannung", line(grid(0, 3000, 10), pick(&SiteLimits::volt, &LimitSet::volt))});
    out.push_back({"frequenz", line(grid(4500, 5500, 100), pick(&SiteLimits::hertz, &LimitSet::hertz))});
    out.push_back({"rcm", line(grid(0, 400, 10000), pick(&SiteLimits::rcm, &LimitSet::rcm))});
    out.push_back({"schieflast", line(grid(0, 1000, 10), pick(&SiteLimits::imbalance, &LimitSet::imbalance))});
    out.push_back({"sternpunkt", line(grid(0, 1000, 100), pick(&SiteLimits::starPoint, &LimitSet::starPoint))});
    out.push_back({"cosphi", line(grid(0, 1000, 1000), pick(&SiteLimits::powerFactor, &LimitSet::powerFactor))});

    Family neutralFamily{"neutral", {}};
    for (double m : {0.0, 0.5, 1.0, 1.5, 10.0, 25.0, 32.0, 40.0, 63.0}) {
        const std::string prefix = "max " + shortestDecimal(m) + " ";
        neutralFamily.lines.push_back(prefix + "nil" + arrow + std::string(name(neutral(std::nullopt, m))));
        for (double v : grid(0, 800, 10))
            neutralFamily.lines.push_back(prefix + shortestDecimal(v) + arrow + std::string(name(neutral(v, m))));
    }
    out.push_back(std::move(neutralFamily));

    Family dcn{"dcn", {}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::optional<double>> i4s = {std::nullopt, nan,  0.0,  0.01, 0.05, 0.06, 1.0,  2.0, 5.0,
                                                    10.0,         20.0, 25.9, 26.0, 26.1, 30.0, 40.0, 60.0};
    const std::vector<std::optional<double>> computeds = {std::nullopt, nan, 0.0, 1.0, 2.0, 2.857, 2.858,
                                                          5.0,          10.0, 20.0, 37.0, 40.0, 60.0};
    for (bool measures : {false, true}) {
        for (const auto& i4 : i4s) {
            for (const auto& computed : computeds) {
                const auto c = NeutralCurrent::choose(i4, computed, measures);
                const auto limit = c.forLimits();
                const bool measuredAtLeast = c.measured && c.neutral.value_or(0) >= c.computed.value_or(0);
                dcn.lines.push_back("m=" + flag(measures) + " i4=" + number(i4) + " ber=" + number(computed) +
                                    arrow + "gezeigt=" + number(c.neutral) + " gem=" + flag(c.measured) +
                                    " unpl=" + number(c.implausibleI4) + " grenze=" + number(limit) +
                                    " gemGrenze=" + flag(measuredAtLeast) + " ampel25/45=" +
                                    std::string(name(neutral(limit, 25))) + "/" +
                                    std::string(name(neutral(limit, 45))));
            }
        }
    }
    out.push_back(std::move(dcn));

    out.push_back({"usv", upsLines()});
    out.push_back({"kennzahlen", figureLines()});
    out.push_back({"alarmvorlagen", presetLines(useLimits ? defaults : Limits::settings().global)});
    return out;
}

}  // namespace qv
