#include "FamilyReference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <openssl/sha.h>
#include <optional>

namespace qv::test {

namespace {

const std::string arrow = " \u2192 ";

std::string level(int n) {
    static const char* names[] = {"none", "ok", "warn", "bad"};
    return names[n];
}
constexpr int NONE = 0, OK = 1, WARN = 2, BAD = 3;

// The default thresholds, written out.
int loadRule(double v) { return v >= 100 ? BAD : v >= 80 ? WARN : OK; }
int voltRule(double v) {
    if (v < 100) return BAD;
    const double d = std::fabs(v - 230) / 230;
    return d > 0.1 ? BAD : d > 0.06 ? WARN : OK;
}
int hertzRule(double v) {
    const double d = std::fabs(v - 50);
    return d > 0.5 ? BAD : d > 0.2 ? WARN : OK;
}
int rcmRule(double v) { return v >= 0.03 * 0.7 ? BAD : v >= 0.03 * 0.5 ? WARN : OK; }
int imbalanceRule(double v) { return v > 30 ? WARN : OK; }
int starRule(double v) { return v >= 5 ? BAD : v >= 3 ? WARN : OK; }
int pfRule(double v) { return v < 0.9 ? WARN : OK; }
int neutralRule(std::optional<double> v, double m) {
    if (!v) return NONE;
    return *v > m && m > 1 ? WARN : OK;
}

std::vector<std::string> sweep(int from, int to, double divisor, int (*rule)(double)) {
    std::vector<std::string> lines{"nil" + arrow + "none"};
    for (int i = from; i <= to; ++i) {
        const double v = i / divisor;
        lines.push_back(plain(v) + arrow + level(rule(v)));
    }
    return lines;
}

std::string text(std::optional<double> v) {
    if (!v) return "nil";
    if (std::isnan(*v)) return "nan";
    return plain(*v);
}

std::vector<std::string> dcn() {
    const double nan = std::nan("");
    const std::vector<std::optional<double>> i4s = {std::nullopt, nan,  0.0,  0.01, 0.05, 0.06, 1.0,  2.0, 5.0,
                                                    10.0,         20.0, 25.9, 26.0, 26.1, 30.0, 40.0, 60.0};
    const std::vector<std::optional<double>> computeds = {std::nullopt, nan, 0.0, 1.0, 2.0, 2.857, 2.858,
                                                          5.0,          10.0, 20.0, 37.0, 40.0, 60.0};
    std::vector<std::string> lines;
    for (bool measures : {false, true}) {
        for (const auto& i4 : i4s) {
            for (const auto& computed : computeds) {
                std::optional<double> c;
                if (computed && std::isfinite(*computed)) c = computed;
                std::optional<double> shown = c, unplausible;
                bool measured = false;
                if (measures && i4 && std::isfinite(*i4)) {
                    const double threshold = c ? 0.7 * *c - 2 : -2;
                    if (*i4 >= threshold) {
                        shown = i4;
                        measured = true;
                    } else {
                        unplausible = i4;
                    }
                }
                std::optional<double> limit = shown;
                if (c && (!limit || *c > *limit)) limit = c;
                const bool atLeast = measured && shown.value_or(0) >= c.value_or(0);
                lines.push_back(std::string("m=") + (measures ? "true" : "false") + " i4=" + text(i4) +
                                " ber=" + text(computed) + arrow + "gezeigt=" + text(shown) +
                                " gem=" + (measured ? "true" : "false") + " unpl=" + text(unplausible) +
                                " grenze=" + text(limit) + " gemGrenze=" + (atLeast ? "true" : "false") +
                                " ampel25/45=" + level(neutralRule(limit, 25)) + "/" + level(neutralRule(limit, 45)));
            }
        }
    }
    return lines;
}

std::vector<std::string> usv() {
    struct Reading {
        std::string source, battery;
        std::optional<double> runtime;
        bool testFailed = false;
        std::vector<std::string> alarms;
    };
    const std::vector<std::string> covered = {"Akku fast leer", "Akku leer", "Batteriebetrieb", "Bypass",
                                              "Selbsttest läuft"};
    const auto uncovered = [&](const Reading& r) {
        for (const auto& a : r.alarms) {
            bool found = false;
            for (const auto& c : covered) found = found || c == a;
            if (!found) return true;
        }
        return false;
    };
    const auto lvl = [&](const Reading& r) {
        if (r.source == "Batteriebetrieb") return BAD;
        if (r.battery == "schwach" || r.battery == "leer" || r.battery == "Fehler / tauschen") return BAD;
        if (r.source != "Netzbetrieb" || r.testFailed || uncovered(r)) return WARN;
        if (r.runtime && *r.runtime < 10) return WARN;
        return OK;
    };
    const auto state = [&](const Reading& r) -> std::string {
        if (r.source == "Batteriebetrieb") return "AKKU";
        if (uncovered(r)) return "Alarm";
        if (r.testFailed) return "Test fehlgeschl.";
        if (r.source == "Netzbetrieb") return "Netz";
        return r.source;  // the other sources are shown by their own text
    };
    std::vector<std::string> lines = {
        "keine Daten, online" + arrow + "none „keine Daten“",
        "keine Daten, offline" + arrow + "bad „nicht erreichbar“",
        "keine Daten, unbekannt" + arrow + "none „keine Daten“",
    };
    const auto add = [&](const std::string& label, const Reading& r) {
        lines.push_back(label + arrow + level(lvl(r)) + " „" + state(r) + "“");
    };
    for (const char* source : {"Netzbetrieb", "Batteriebetrieb", "Bypass", "Boost (Unterspannung)",
                               "Buck (Überspannung)", "Ausgang aus", "unbekannt"}) {
        for (const char* battery : {"normal", "schwach", "leer", "Fehler / tauschen", "unbekannt"})
            add(std::string(source) + "/" + battery, Reading{source, battery, 30.0, false, {}});
    }
    for (std::optional<double> runtime : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(5.0),
                                          std::optional<double>(9.9), std::optional<double>(10.0),
                                          std::optional<double>(10.1), std::optional<double>(30.0)})
        add("Restlaufzeit " + text(runtime) + " bei 10", Reading{"Netzbetrieb", "normal", runtime, false, {}});
    add("Selbsttest fehlgeschlagen", Reading{"Netzbetrieb", "normal", std::nullopt, true, {}});
    add("eigener Alarm", Reading{"Netzbetrieb", "normal", std::nullopt, false, {"Testalarm"}});
    add("nur abgedeckte Alarme", Reading{"Netzbetrieb", "normal", std::nullopt, false, covered});
    return lines;
}

std::string figure(std::optional<double> position, int lvl) {
    std::string p = "\u2013";
    if (position) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", std::min(std::max(*position, 0.0), 1.0));
        p = buffer;
    }
    return p + " " + level(lvl);
}

std::vector<std::string> kennzahlen() {
    std::vector<std::string> lines;
    const auto voltFigure = [](double low, double high) {
        const double extreme = std::fabs(low - 230) > std::fabs(high - 230) ? low : high;
        return figure((extreme - 230) / 230 * 4 + 0.5, std::max(voltRule(low), voltRule(high)));
    };
    for (int i = 0; i <= 300; ++i) {
        const double v = 100 + i / 2.0;
        lines.push_back("volt " + plain(v) + arrow + voltFigure(v, v));
    }
    lines.push_back("volt gemischt 207/253" + arrow + voltFigure(207, 253));
    lines.push_back("volt Phase aus 0/230" + arrow + voltFigure(0, 230));  // the dead phase is a live phase at 0 V
    for (int i = 4800; i <= 5200; ++i) {
        const double f = i / 100.0;
        lines.push_back("hertz " + plain(f) + arrow + figure((f - 50) / 1.25 + 0.5, hertzRule(f)));
    }
    for (int i = 0; i <= 100; ++i) {
        const double p = i / 200.0 + 0.5;
        const double pf = std::min(std::fabs(p * 10000) / 10000, 1.0);  // sum P / sum S of the one feed
        lines.push_back("pf " + plain(p) + arrow + figure((pf - 0.5) * 2, pfRule(pf)));
    }
    for (int i = 0; i <= 80; ++i) {
        const double u = i / 10.0;
        lines.push_back("u0 " + plain(u) + arrow + figure(u / 6, starRule(u)));
    }
    for (int i = 0; i <= 40; ++i) {
        const double r = i / 1000.0;
        lines.push_back("rcm " + plain(r) + arrow + figure(r / 0.03, rcmRule(r)));
    }
    return lines;
}

std::vector<std::string> alarmvorlagen() {
    const std::string over = "Überspannung L-N > 253 V (+10 %): Adresse ";
    const std::string under = "Unterspannung L-N < 207 V (\u221210 %): Adresse ";
    const std::string freq = "Frequenz außerhalb 49,5 … 50,5 Hz: Adresse ";
    const std::string thd = "THD Spannung > 8 % (EN 50160): Adresse ";
    const std::string pf = "cos φ < 0,9: Adresse ";
    const std::string current = "Überstrom (Grenzwert anpassen): Adresse ";
    return {
        over + "19000 above 253.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        over + "19002 above 253.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        over + "19004 above 253.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        under + "19000 below 207.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        under + "19002 below 207.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        under + "19004 below 207.0 Hyst 2.0 Verz 10.0 alarm Skala 1.0 „“",
        freq + "19050 above 50.5 Hyst 0.05 Verz 5.0 alarm Skala 1.0 „“",
        freq + "19050 below 49.5 Hyst 0.05 Verz 5.0 alarm Skala 1.0 „“",
        thd + "19110 above 8.0 Hyst 0.5 Verz 60.0 warning Skala 1.0 „“",
        thd + "19112 above 8.0 Hyst 0.5 Verz 60.0 warning Skala 1.0 „“",
        thd + "19114 above 8.0 Hyst 0.5 Verz 60.0 warning Skala 1.0 „“",
        pf + "19044 below 0.9 Hyst 0.02 Verz 60.0 warning Skala 1.0 „“",
        pf + "19046 below 0.9 Hyst 0.02 Verz 60.0 warning Skala 1.0 „“",
        pf + "19048 below 0.9 Hyst 0.02 Verz 60.0 warning Skala 1.0 „“",
        current + "19012 above 63.0 Hyst 2.0 Verz 5.0 alarm Skala 1.0 „“",
        current + "19014 above 63.0 Hyst 2.0 Verz 5.0 alarm Skala 1.0 „“",
        current + "19016 above 63.0 Hyst 2.0 Verz 5.0 alarm Skala 1.0 „“",
        "N-Leiterstrom > 20 A: Adresse 19018 above 20.0 Hyst 2.0 Verz 10.0 warning Skala 1.0 „“",
        "Sternpunktverschiebung U0 > 5 V: Adresse 802 above 5.0 Hyst 1.0 Verz 5.0 alarm Skala 1.0 „N-Leiter prüfen“",
        "Spannungsunsymmetrie > 2 % (EN 50160): Adresse 90000 above 2.0 Hyst 0.2 Verz 60.0 warning Skala 1.0 „“",
        "Differenzstrom (RCM) > 30 mA: Adresse 10873 above 0.03 Hyst 0.005 Verz 1.0 alarm Skala 1.0 „“",
        "Differenzstrom (RCM) > 30 mA: Adresse 10875 above 0.03 Hyst 0.005 Verz 1.0 alarm Skala 1.0 „“",
        "Wirkleistung Σ > 50 kW (Grenzwert anpassen): Adresse 19026 above 50000.0 Hyst 2000.0 Verz 10.0 warning "
        "Skala 1000.0 „“",
    };
}

}  // namespace

std::string plain(double value) {
    char buffer[64];
    for (int decimals = 1; decimals <= 17; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    std::string s = buffer;
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

std::string digestOf(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    std::string hex;
    char two[3];
    for (unsigned char b : digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

std::vector<ReferenceFamily> referenceFamilies() {
    std::vector<ReferenceFamily> out;
    out.push_back({"last", sweep(0, 1500, 10, loadRule)});
    out.push_back({"spannung", sweep(0, 3000, 10, voltRule)});
    out.push_back({"frequenz", sweep(4500, 5500, 100, hertzRule)});
    out.push_back({"rcm", sweep(0, 400, 10000, rcmRule)});
    out.push_back({"schieflast", sweep(0, 1000, 10, imbalanceRule)});
    out.push_back({"sternpunkt", sweep(0, 1000, 100, starRule)});
    out.push_back({"cosphi", sweep(0, 1000, 1000, pfRule)});
    ReferenceFamily neutral{"neutral", {}};
    for (const char* m : {"0.0", "0.5", "1.0", "1.5", "10.0", "25.0", "32.0", "40.0", "63.0"}) {
        const double max = std::strtod(m, nullptr);
        neutral.lines.push_back("max " + std::string(m) + " nil" + arrow + "none");
        for (int i = 0; i <= 800; ++i) {
            const double v = i / 10.0;
            neutral.lines.push_back("max " + std::string(m) + " " + plain(v) + arrow + level(neutralRule(v, max)));
        }
    }
    out.push_back(std::move(neutral));
    out.push_back({"dcn", dcn()});
    out.push_back({"usv", usv()});
    out.push_back({"kennzahlen", kennzahlen()});
    out.push_back({"alarmvorlagen", alarmvorlagen()});
    return out;
}

}  // namespace qv::test
