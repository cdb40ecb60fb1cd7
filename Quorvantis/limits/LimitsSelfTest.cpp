#include "Quorvantis/limits/LimitsSelfTest.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmPreset.h"
#include "Quorvantis/sites/SiteLimits.h"
#include "core/identity/QVUpdate.h"
#include "core/limits/Limits.h"
#include "platform/AtomicFile.h"
#include "platform/SelfTestPrinter.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

const std::string key(LimitSettings::key);

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool countsLines(const std::string& family) {
    return family == "neutral" || family == "dcn" || family == "usv" || family == "kennzahlen" ||
           family == "alarmvorlagen";
}

// Stores settings under "limits.v1" as the features find them there; clears the key when they cannot
// be encoded. Then the cache is emptied.
void store(const LimitSettings& settings) {
    if (const auto json = settings.encode()) {
        UserDefaults::standard().setData(key, UserDefaults::Bytes(json->begin(), json->end()));
    } else {
        UserDefaults::standard().remove(key);
    }
    Limits::reload();
}

std::optional<LimitSet> decodeSet(const std::string& text) {
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    return LimitSet::fromJSON(document);
}

// The first rule of a preset, or none when the preset gives no rule.
std::optional<double> firstThreshold(AlarmPreset preset, const LimitSet& limits) {
    const auto rules = preset.rules(limits);
    if (rules.empty()) return std::nullopt;
    return rules.front().threshold;
}

// Puts the stored "limits.v1" (exactly as it was, or its absence) and the report hook back, also
// when a check throws.
class SettingsRestore {
public:
    SettingsRestore() : saved_(UserDefaults::standard().get(key)), report_(LimitSet::report) {}
    ~SettingsRestore() {
        LimitSet::report = report_;
        if (saved_) {
            UserDefaults::standard().set(key, *saved_);
        } else {
            UserDefaults::standard().remove(key);
        }
        Limits::reload();
    }
    SettingsRestore(const SettingsRestore&) = delete;
    SettingsRestore& operator=(const SettingsRestore&) = delete;

private:
    std::optional<nlohmann::json> saved_;
    LimitSet::Reporter report_;
};

}  // namespace

bool LimitsSelfTest::useLimitsFromEnvironment() { return environment("QUORVANTIS_LIMITS_QUELLE") == "limits"; }

const std::map<std::string, LimitsSelfTest::Frozen>& LimitsSelfTest::frozen() {
    // Recorded for release 1.3.0 from families that were checked line by line against the rules.
    static const std::map<std::string, Frozen> table = {
        {"last",
         {"3589259ca4383ada79ecf1c644039d350d3bb738fd32e957b31485ba844ae443",
          "0.0:ok 80.0:warn 100.0:bad"}},
        {"spannung",
         {"d416212f80fa126d72339e1330861ccd55a3b5b898cd3aba26ef4c1b7deae78c",
          "0.0:bad 207.0:warn 216.3:ok 243.8:warn 253.1:bad"}},
        {"frequenz",
         {"c1c7ef9edd1eddb642cb951828598c085410bc18a39f3e1502d96a9062d1aa68",
          "45.0:bad 49.5:warn 49.81:ok 50.2:warn 50.51:bad"}},
        {"rcm",
         {"38fc1812fdf6c8444b66654929896aa84515df24fc6dde2c024e507b0f8ab03c",
          "0.0:ok 0.015:warn 0.021:bad"}},
        {"schieflast",
         {"63ba4f5560f38f402b3452df4671d1cf477deb754645e7bf7995fec47d229085",
          "0.0:ok 30.1:warn"}},
        {"sternpunkt",
         {"d082c6f23c4b343ffcbd61cc5036aa3f69a33379849a387ca10b2514e56c17c5",
          "0.0:ok 3.0:warn 5.0:bad"}},
        {"cosphi",
         {"5ba84bc8beb9f6a3e4fd5f08d5cd11a9d5721635443d7a02667c61f54cd09eac",
          "0.0:warn 0.9:ok"}},
        {"neutral",
         {"484080a662180d0548fa133e6cab5546843f15bcd2e7249b3568290cf2b929a2",
          "7218 Zeilen"}},
        {"dcn",
         {"2c1a0960ade0d4f64cc061dc3d6868171eb851d22c7711d796510fc0358e7dbc",
          "442 Zeilen"}},
        {"usv",
         {"bb1313503c24c7d393c87eb53bc39ec07a50ab6516d135eff6caab23dcbdbbcf",
          "48 Zeilen"}},
        {"kennzahlen",
         {"44cea4250b3d39e68de1237c47561623214a77f7781eb27f95209068ec8c5e30",
          "927 Zeilen"}},
        {"alarmvorlagen",
         {"f6c3521fcbca39c8ffe5d51061d07260664cc5bdc720c44c87ca63752a6066a4",
          "23 Zeilen"}},
    };
    return table;
}

void LimitsSelfTest::run(const Check& check) {
    const bool useLimits = useLimitsFromEnvironment();
    const auto output = environment("QUORVANTIS_LIMITS_AUSGABE");
    const bool show = environment("QUORVANTIS_LIMITS_ZEIGEN") == "1";

    const auto all = families(useLimits);

    if (output && !output->empty()) {
        // Best effort: the checks do not depend on these files.
        std::error_code ec;
        const std::filesystem::path folder(*output);
        std::filesystem::create_directories(folder, ec);
        for (const auto& family : all) {
            try {
                writeFileAtomically(folder / (family.name + ".txt"), joined(family.lines, "\n") + "\n");
            } catch (const std::exception&) {
            }
        }
    }

    struct Computed {
        std::string digest, summary;
    };
    std::vector<Computed> computed;
    for (const auto& family : all) {
        const std::string text = joined(family.lines, "\n");
        computed.push_back({QVUpdate::sha256Hex(text), countsLines(family.name)
                                                           ? std::to_string(family.lines.size()) + " Zeilen"
                                                           : curve(family.lines)});
    }

    if (show) {
        for (size_t i = 0; i < all.size(); ++i) {
            std::cout << "        \"" << all[i].name << "\": (\"" << computed[i].digest << "\", \"" << computed[i].summary
                      << "\")," << std::endl;
        }
    }

    const auto& table = frozen();
    check(all.size() == table.size(), "Grenzwerte: " + std::to_string(all.size()) + " Familien eingefroren (" +
                                          std::to_string(table.size()) + " hinterlegt)");
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& name = all[i].name;
        const auto it = table.find(name);
        if (it == table.end()) {
            check(false, "Grenzwerte " + name + ": nicht eingefroren");
            continue;
        }
        const bool sameDigest = computed[i].digest == it->second.digest;
        std::string text = "Grenzwerte " + name + ": gleich wie 1.3.0 – " + computed[i].summary;
        if (!sameDigest) text += " (eingefroren: " + it->second.summary + ")";
        check(sameDigest && computed[i].summary == it->second.summary, text);
    }

    followsSettings(check);
}

int LimitsSelfTest::runPrinted() {
    SelfTestPrinter printer;
    run([&printer](bool passed, const std::string& text) { printer.check(passed, text); });
    return printer.verdict() ? 1 : 0;
}

void LimitsSelfTest::followsSettings(const Check& check) {
    SettingsRestore restore;

    // 1. Menu texts of the templates with the default set.
    {
        const LimitSet defaults;
        std::vector<std::string> different;
        for (const auto& preset : AlarmPreset::allCases()) {
            const auto title = preset.title(defaults);
            if (title != preset.rawValue()) different.push_back(title);
        }
        std::string text = "Alarm-Vorlagen: Menütexte mit dem Standardsatz wie bisher";
        if (!different.empty()) text += " – anders: " + joined(different, ", ");
        check(different.empty(), text);
    }

    LimitSettings changed;
    changed.global.rcdTrip = 0.1;
    changed.global.loadWarn = 70;
    changed.global.voltBad = 0.08;
    changed.global.hertzBad = 0.4;
    changed.global.powerFactorWarn = 0.85;

    // 2. The site rules follow the stored global set.
    store(changed);
    check(SiteLimits::volt(250) == SiteLevel::bad && SiteLimits::volt(248) == SiteLevel::warn &&
              SiteLimits::hertz(50.45) == SiteLevel::bad && SiteLimits::rcm(0.06) == SiteLevel::warn &&
              SiteLimits::powerFactor(0.87) == SiteLevel::ok && SiteLimits::load(75) == SiteLevel::warn &&
              Limits::settings().global.rcdTrip == 0.1,
          "SiteLimits folgt limits.v1 (±8 %: 250 V rot, 248 V orange; 50,45 Hz rot; FI 100 mA; cos φ 0,85; Last 70 %)");

    // 3. So do the alarm templates.
    {
        const LimitSet global = Limits::settings().global;
        const auto frequency = AlarmPreset(AlarmPreset::frequency).rules(global);
        std::vector<double> frequencyThresholds;
        for (const auto& r : frequency) frequencyThresholds.push_back(r.threshold);
        const auto over = AlarmPreset(AlarmPreset::overvoltage).title(global);
        const auto freq = AlarmPreset(AlarmPreset::frequency).title(global);
        const auto rcm = AlarmPreset(AlarmPreset::rcm).title(global);
        const bool ok = firstThreshold(AlarmPreset::overvoltage, global) == 248.4 &&
                        firstThreshold(AlarmPreset::undervoltage, global) == 211.6 &&
                        frequencyThresholds == std::vector<double>{50.4, 49.6} &&
                        firstThreshold(AlarmPreset::rcm, global) == 0.1 &&
                        firstThreshold(AlarmPreset::powerFactor, global) == 0.85 &&
                        over == "Überspannung L-N > 248,4 V (+8 %)" && freq == "Frequenz außerhalb 49,6 … 50,4 Hz" &&
                        rcm == "Differenzstrom (RCM) > 100 mA";
        check(ok, "Alarm-Vorlagen aus limits.v1: " + over + " · " + freq + " · " + rcm);
    }

    // 4. A per-site set changes nothing yet.
    {
        LimitSettings withSite = changed;
        withSite.sites["DC 3"] = LimitSet();
        store(withSite);
        check(SiteLimits::volt(250) == SiteLevel::bad,
              "Satz je Standort bis I7 ohne Wirkung: DC 3 rechnet mit dem globalen Satz (250 V rot)");
    }

    // 5. Out-of-range values are refused for their defaults.
    std::vector<std::string> collected;
    LimitSet::report = [&collected](const std::vector<std::string>& messages) {
        collected.insert(collected.end(), messages.begin(), messages.end());
    };
    {
        const LimitSet d;
        const auto a = decodeSet(R"({"voltBad":-0.1})");
        const auto b = decodeSet(R"({"voltBad":10})");
        const auto c = decodeSet(R"({"rcdTrip":30})");
        const auto e = decodeSet(R"({"rcdTrip":0})");
        const auto f = decodeSet(R"({"nominalVolt":0})");
        const auto g = decodeSet(R"({"voltWarn":0.12,"voltBad":0.10,"loadWarn":120,"loadBad":100})");
        const bool ok = a && b && c && e && f && g && a->voltBad == d.voltBad && b->voltBad == d.voltBad &&
                        c->rcdTrip == d.rcdTrip && e->rcdTrip == d.rcdTrip && f->nominalVolt == d.nominalVolt &&
                        g->voltWarn == d.voltWarn && g->voltBad == d.voltBad && g->loadWarn == d.loadWarn &&
                        g->loadBad == d.loadBad;
        check(ok, "limits.v1 außerhalb der Bereiche: voltBad −0,1/10, rcdTrip 30/0, nominalVolt 0, Warnung über Fehler → "
                  "Standard");
    }

    // 6. One report message per refused value and per reset pair.
    {
        bool rcdTrip = false, pairMessage = false;
        for (const auto& m : collected) {
            rcdTrip = rcdTrip || m.rfind("rcdTrip 30.0 außerhalb", 0) == 0;
            pairMessage = pairMessage || m.rfind("Spannung: Warnung 0.12 nicht unter Fehler 0.1", 0) == 0;
        }
        check(collected.size() == 7 && rcdTrip && pairMessage,
              "Protokollhinweis je verworfenem Wert (" + std::to_string(collected.size()) + ")");
    }

    // 7. A trip current stored in mA is refused, so the residual-current alarm stays sharp.
    {
        LimitSettings milliamps;
        milliamps.global.rcdTrip = 30;
        store(milliamps);
        const LimitSet global = Limits::settings().global;
        check(global.rcdTrip * global.rcmBad <= 0.025 && global.rcdTrip == 0.03,
              "rcdTrip 30 (mA statt A) gespeichert: RCM bleibt scharf (25 mA rot)");
    }

    // 8. Sensible values pass without a message.
    {
        const size_t before = collected.size();
        const auto set = decodeSet(R"({"voltBad":0.08,"nominalVolt":120,"voltMin":90,"hertzBad":0.6,"rcdTrip":0.1})");
        const bool ok = set && set->voltBad == 0.08 && set->nominalVolt == 120 && set->voltMin == 90 &&
                        set->hertzBad == 0.6 && set->rcdTrip == 0.1 && collected.size() == before;
        check(ok, "sinnvolle Werte (120 V, 0,6 Hz, FI 100 mA) bleiben ohne Hinweis");
    }

    // 9. Menu texts survive infinite, huge and NaN limits.
    {
        LimitSet wild;
        wild.nominalVolt = std::numeric_limits<double>::infinity();
        wild.rcdTrip = 1e300;
        wild.voltBad = 1e19;
        wild.hertzBad = -std::numeric_limits<double>::infinity();
        wild.starBad = std::numeric_limits<double>::quiet_NaN();
        bool ok = true;
        try {
            size_t titles = 0;
            for (const auto& preset : AlarmPreset::allCases()) titles += preset.title(wild).empty() ? 0 : 1;
            ok = titles == AlarmPreset::allCases().size();
        } catch (const std::exception&) {
            ok = false;
        }
        ok = ok && AlarmPreset::numberText(std::numeric_limits<double>::infinity()) == "inf" &&
             AlarmPreset::numberText(-1e19) == "-1e+19" && AlarmPreset::numberText(12.5) == "12,5";
        check(ok, "Menütext bei ±∞, NaN, 1e19, 1e300 ohne Absturz");
    }

    // 10. Band edges are rounded outwards.
    {
        LimitSet odd;
        odd.voltBad = 0.0833;
        odd.hertzBad = 0.333;
        std::vector<double> frequencyThresholds;
        for (const auto& r : AlarmPreset(AlarmPreset::frequency).rules(odd)) frequencyThresholds.push_back(r.threshold);
        check(firstThreshold(AlarmPreset::overvoltage, odd) == 249.2 &&
                  firstThreshold(AlarmPreset::undervoltage, odd) == 210.8 &&
                  frequencyThresholds == std::vector<double>{50.34, 49.66},
              "Vorlagen nach außen gerundet: 249,159 → 249,2 V, 210,841 → 210,8 V, 50,333 → 50,34 Hz, 49,667 → 49,66 Hz");
    }
}

}  // namespace qv
