#include "Quorvantis/limits/LimitPage.h"

#include <cstdlib>
#include <regex>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "core/foundation/AppLocale.h"

namespace qv {

namespace {

const std::string kOrangeBelowRed = "orange muss unter rot liegen";

LimitField f(const char* name, double LimitSet::*path, const char* unit, double scale = 1) {
    return LimitField{name, path, unit, scale};
}

LimitRow single(const char* label, const char* compare, LimitField warn, const std::string& rule, const char* help) {
    return LimitRow{label, compare, std::move(warn), std::nullopt, rule, help};
}

LimitRow pairRow(const char* label, const char* compare, LimitField warn, LimitField bad, const char* help) {
    return LimitRow{label, compare, std::move(warn), std::move(bad), kOrangeBelowRed, help};
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(' ');
    return text.substr(begin, end - begin + 1);
}

// A number only when the whole text is one.
std::optional<double> readNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string LimitField::text(double value) {
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(AppLocale::current())
            .precision(icu::number::Precision::minMaxFraction(0, 3))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(UNUM_GROUPING_AUTO);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    std::string out;
    if (U_FAILURE(status)) return out;
    text.toUTF8String(out);
    return out;
}

std::vector<LimitField> LimitRow::fields() const {
    std::vector<LimitField> list{warn};
    if (bad) list.push_back(*bad);
    return list;
}

const std::vector<LimitSection>& LimitPage::sections() {
    static const std::vector<LimitSection> all = {
        {"Nennwerte",
         "Bezug für Spannung, Frequenz und Differenzstrom.",
         {
             single("Nennspannung L-N", "", f("nominalVolt", &LimitSet::nominalVolt, "V"), kOrangeBelowRed, ""),
             single("Nennfrequenz", "", f("nominalHertz", &LimitSet::nominalHertz, "Hz"), kOrangeBelowRed, ""),
             single("FI-Auslösestrom", "", f("rcdTrip", &LimitSet::rcdTrip, "mA", 1000), kOrangeBelowRed, ""),
         }},
        {"Strom",
         "Gilt für alle Standorte: DC-Seiten, Gesamtseite, Matrix, Alarm-Vorlagen und Blackbox-Auslöser.",
         {
             pairRow("Phasenlast", "ab", f("loadWarn", &LimitSet::loadWarn, "%"), f("loadBad", &LimitSet::loadBad, "%"),
                     "in % der Absicherung, höchste Phase"),
             pairRow("Spannung", "über", f("voltWarn", &LimitSet::voltWarn, "%", 100),
                     f("voltBad", &LimitSet::voltBad, "%", 100), "Abweichung vom Nennwert"),
             single("Phasenausfall", "unter", f("voltMin", &LimitSet::voltMin, "V"),
                    "muss unter der Nennspannung liegen", "darunter rot"),
             pairRow("Frequenz", "über", f("hertzWarn", &LimitSet::hertzWarn, "Hz"),
                     f("hertzBad", &LimitSet::hertzBad, "Hz"), "Abweichung vom Nennwert"),
             pairRow("Differenzstrom", "ab", f("rcmWarn", &LimitSet::rcmWarn, "%", 100),
                     f("rcmBad", &LimitSet::rcmBad, "%", 100), "in % des FI-Auslösestroms"),
             single("Schieflast", "über", f("imbalanceWarn", &LimitSet::imbalanceWarn, "%"), kOrangeBelowRed,
                    "orange"),
             single("N über Außenleiter", "über", f("neutralMinPhase", &LimitSet::neutralMinPhase, "A"),
                    kOrangeBelowRed, "orange, wenn N über dem höchsten Außenleiter liegt und dieser über diesem Strom"),
             pairRow("Sternpunkt U0", "ab", f("starWarn", &LimitSet::starWarn, "V"),
                     f("starBad", &LimitSet::starBad, "V"), ""),
             single("cos φ", "unter", f("powerFactorWarn", &LimitSet::powerFactorWarn, ""), kOrangeBelowRed,
                    "orange (Hinweis)"),
         }},
    };
    return all;
}

const std::vector<LimitRow>& LimitPage::rows() {
    static const std::vector<LimitRow> all = [] {
        std::vector<LimitRow> list;
        for (const auto& section : sections())
            for (const auto& row : section.rows) list.push_back(row);
        return list;
    }();
    return all;
}

const std::vector<LimitField>& LimitPage::fields() {
    static const std::vector<LimitField> all = [] {
        std::vector<LimitField> list;
        for (const auto& row : rows())
            for (const auto& field : row.fields()) list.push_back(field);
        return list;
    }();
    return all;
}

std::optional<std::string> LimitPage::outOfRange(const LimitField& field, double value) {
    LimitSet probe;
    // Against a nominal voltage of 500 V only the absolute range of the minimum voltage is judged.
    if (field.name == "voltMin") probe.nominalVolt = 500;
    probe.*field.path = value;
    const auto messages = probe.sanitize();
    const std::string prefix = field.name + " ";
    const std::string* message = nullptr;
    for (const auto& m : messages) {
        if (m.rfind(prefix, 0) == 0 && m.find("außerhalb") != std::string::npos) {
            message = &m;
            break;
        }
    }
    if (!message) return std::nullopt;

    static const std::regex bounds("außerhalb (-?[0-9.]+(?:e-?[0-9]+)?)…(-?[0-9.]+(?:e-?[0-9]+)?)");
    std::smatch match;
    if (std::regex_search(*message, match, bounds)) {
        const std::string low = match[1].str();
        const std::string high = match[2].str();
        const auto lowNumber = readNumber(low);
        const auto highNumber = readNumber(high);
        if (lowNumber && highNumber) {
            return trimmed(LimitField::text(*lowNumber * field.scale) + "…" + LimitField::text(*highNumber * field.scale) +
                           " " + field.unit);
        }
    }
    return std::string("des zulässigen Bereichs");
}

std::vector<LimitPage::Issue> LimitPage::issues(const LimitSet& set) {
    LimitSet sanitized = set;
    sanitized.sanitize();
    std::vector<Issue> out;
    for (const auto& row : rows()) {
        std::vector<LimitField> changed;
        for (const auto& field : row.fields())
            if (!(sanitized.*field.path == set.*field.path)) changed.push_back(field);
        if (changed.empty()) continue;
        bool answered = false;
        for (const auto& field : changed) {
            const double value = set.*field.path;
            const auto range = outOfRange(field, value);
            if (!range) continue;
            answered = true;
            std::string text = row.label;
            if (row.bad) text += field.name == row.warn.name ? " orange" : " rot";
            text += ": " + LimitField::text(value * field.scale) + " " + field.unit + " liegt außerhalb " + *range;
            for (auto pos = text.find("  "); pos != std::string::npos; pos = text.find("  ")) text.erase(pos, 1);
            out.push_back(Issue{row.id(), text});
        }
        if (!answered) out.push_back(Issue{row.id(), row.label + ": " + row.rule});
    }
    return out;
}

}  // namespace qv
