#pragma once
// The self-test of the limit rules ("--selftest-limits"):
//  1. the twelve limit families (text fingerprints of how the limits judge values, how UPS states,
//     neutral currents, key figures and alarm templates come out) are unchanged against the
//     reference table of release 1.3.0;
//  2. the features follow a changed set of stored limit settings, a per-site set has no effect yet,
//     and out-of-range stored values are refused and reported.
//
// Environment, read at the start of every run:
//   QUORVANTIS_LIMITS_QUELLE   exactly "limits": families from a default LimitSet, else from the
//                              stored settings through the site rules
//   QUORVANTIS_LIMITS_AUSGABE  a folder: each family is written there as "<name>.txt"
//   QUORVANTIS_LIMITS_ZEIGEN   exactly "1": prints the reference table of this run
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/sites/SiteLevel.h"

namespace qv {

class LimitsSelfTest {
public:
    LimitsSelfTest() = delete;

    // Every check ends in exactly one call; the suite never stops early.
    using Check = std::function<void(bool passed, const std::string& text)>;

    struct Family {
        std::string name;
        std::vector<std::string> lines;
    };
    struct Frozen {
        std::string digest;   // SHA-256 of the lines joined by "\n", lower-case hex
        std::string summary;  // band summary, or "<n> Zeilen"
    };

    // The reference table, 12 entries keyed by family name.
    static const std::map<std::string, Frozen>& frozen();

    // The twelve families in their fixed order. Limit-set mode (true): the methods of a default
    // LimitSet and its alarm templates; site mode: the site rules on the stored settings.
    static std::vector<Family> families(bool useLimits);
    static std::vector<Family> families() { return families(useLimitsFromEnvironment()); }
    static bool useLimitsFromEnvironment();

    // "nil → <level of no value>", then "<input> → <level>" per input.
    using Rule = std::function<SiteLevel(std::optional<double>)>;
    static std::vector<std::string> line(const std::vector<double>& inputs, const Rule& rule);
    // The band summary: "<input>:<level>" wherever the level changes, joined by blanks.
    static std::string curve(const std::vector<std::string>& lines);
    // The lines of "kennzahlen".
    static std::vector<std::string> figureLines();

    // Families, optional file output and table, frozen checks, then followsSettings().
    static void run(const Check& check);
    // The command-line entry: one "OK   "/"FEHL " line per check, then "ALLES OK" or "FEHLER".
    // Returns 1 when every check passed, else 0.
    static int runPrinted();
    // The ten checks against stored settings; the stored "limits.v1" and LimitSet::report are put
    // back afterwards.
    static void followsSettings(const Check& check);
};

}  // namespace qv
