#include "Quorvantis/energy/Netzqualitaet.h"

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

namespace qv {

namespace {

struct NetzqualitaetRule {
    const char* name;
    const char* limit;
    const char* unit;
    std::vector<std::int64_t> channels;
    double required;
    std::function<bool(double)> counted;
    std::function<bool(double)> inBand;
    std::optional<double> nominal;  // worst = farthest from it; none: worst = largest
};

const std::vector<NetzqualitaetRule>& netzqualitaetRules() {
    // A value that is not a number fails every comparison below, so it is never counted.
    static const std::vector<NetzqualitaetRule> rules{
        {"Spannung L-N", "230 V ± 10 % (207–253 V) in 95 %", "V", {19000, 19002, 19004}, 0.95,
         [](double v) { return v > 50; }, [](double v) { return v >= 207 && v <= 253; }, 230.0},
        {"Frequenz", "50 Hz ± 1 % (49,5–50,5 Hz) in 99,5 %", "Hz", {19050}, 0.995,
         [](double v) { return v > 40; }, [](double v) { return v >= 49.5 && v <= 50.5; }, 50.0},
        {"THD Spannung", "≤ 8 % in 95 %", "%", {19110, 19112, 19114}, 0.95,
         [](double v) { return v >= 0; }, [](double v) { return v <= 8; }, std::nullopt},
        {"Unsymmetrie U2/U1", "≤ 2 % in 95 %", "%", {90000}, 0.95,
         [](double v) { return v >= 0; }, [](double v) { return v <= 2; }, std::nullopt},
    };
    return rules;
}

}  // namespace

std::string Netzqualitaet::rawValue(Level level) {
    switch (level) {
        case Level::ok: return "ok";
        case Level::warn: return "warn";
        case Level::bad: return "bad";
        case Level::none: return "none";
    }
    return "none";
}

std::optional<Netzqualitaet::Level> Netzqualitaet::level(const std::string& raw) {
    for (auto l : {Level::ok, Level::warn, Level::bad, Level::none})
        if (rawValue(l) == raw) return l;
    return std::nullopt;
}

std::string Netzqualitaet::text(Level level) {
    switch (level) {
        case Level::ok: return "erfüllt";
        case Level::warn: return "erfüllt (einzelne Werte außerhalb)";
        case Level::bad: return "nicht erfüllt";
        case Level::none: return "keine Werte";
    }
    return "keine Werte";
}

Netzqualitaet::Level Netzqualitaet::Report::level() const {
    bool warn = false, judged = false;
    for (const auto& c : criteria) {
        if (c.level == Level::bad) return Level::bad;
        warn = warn || c.level == Level::warn;
        judged = judged || c.level != Level::none;
    }
    return warn ? Level::warn : judged ? Level::ok : Level::none;
}

nlohmann::json Netzqualitaet::Report::toJSON() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : criteria) {
        nlohmann::json item = {{"name", c.name},   {"limit", c.limit}, {"required", c.required},
                               {"count", c.count}, {"unit", c.unit},   {"level", rawValue(c.level)}};
        if (c.share) item["share"] = *c.share;
        if (c.worst) item["worst"] = *c.worst;
        list.push_back(std::move(item));
    }
    return {{"device", device}, {"windows", windows}, {"criteria", std::move(list)}};
}

Netzqualitaet::Report Netzqualitaet::evaluate(const std::string& device, const std::vector<EnergyBucket>& buckets) {
    Report report{device, 0, {}};
    std::vector<const EnergyBucket*> counted;
    for (const auto& bucket : buckets)
        if (bucket.minutes > 4) counted.push_back(&bucket);
    report.windows = static_cast<std::int64_t>(counted.size());
    for (const auto& rule : netzqualitaetRules()) {
        std::vector<double> values;
        for (const auto* bucket : counted)
            for (const auto channel : rule.channels)
                if (const auto it = bucket->v.find(channel); it != bucket->v.end() && rule.counted(it->second))
                    values.push_back(it->second);
        Criterion c{rule.name, rule.limit, rule.required, std::nullopt, 0, std::nullopt, rule.unit, Level::none};
        if (!values.empty()) {
            std::size_t inside = 0;
            double worst = values.front();
            for (const double v : values) {
                if (rule.inBand(v)) ++inside;
                if (rule.nominal ? std::fabs(v - *rule.nominal) > std::fabs(worst - *rule.nominal) : v > worst)
                    worst = v;
            }
            c.count = static_cast<std::int64_t>(values.size());
            c.share = static_cast<double>(inside) / static_cast<double>(values.size());
            c.worst = worst;
            c.level = *c.share >= 1 ? Level::ok : *c.share >= c.required ? Level::warn : Level::bad;
        }
        report.criteria.push_back(std::move(c));
    }
    return report;
}

}  // namespace qv
