#include "Quorvantis/power/PowerLibrarySelfTest.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <set>

#include "Quorvantis/power/GDTFAssign.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/patchimport/GDTFInfo.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "Quorvantis/web/WebRoot.h"
#include "platform/SelfTestPrinter.h"

namespace qv {
namespace {

using LibraryEntry = PowerLibrary::Entry;
const std::string libraryRobinWord = PowerLibrary::robeLineWord;

LibraryEntry librarySampleEntry(const std::string& maker, const std::string& model, double maxW,
                         std::vector<std::string> aliases = {}, std::optional<std::string> variant = {}) {
    LibraryEntry e;
    e.manufacturer = maker;
    e.model = model;
    e.variant = std::move(variant);
    e.category = "spot";
    e.maxW = maxW;
    e.aliases = std::move(aliases);
    e.source = "https://example.invalid/datenblatt";
    e.retrieved = "2026-10-29";
    e.confidence = "datasheet";
    return e;
}

PowerLibrary librarySample() {
    return PowerLibrary({librarySampleEntry("GLP", "impression X5", 310),
                         librarySampleEntry("GLP", "impression X5 Compact", 220),
                         librarySampleEntry("Robe", "MegaPointe", 670), librarySampleEntry("Cameo", "Zenit W600", 700),
                         librarySampleEntry("Cameo", "Zenit W300", 350),
                         librarySampleEntry("Martin", "MAC Viper", 1500, {"MAC Viper XIP"}, "XIP")});
}

PatchFixture librarySampleFixture(const std::string& name, const std::string& model) {
    PatchFixture f;
    f.name = name;
    f.model = model;
    return f;
}

std::optional<PowerLibrary::Suggestion> librarySuggestion(const PowerLibrary& library, const PatchFixture& f) {
    return library.suggestion(f.manufacturer, f.model, f.model.empty() ? f.name : "");
}

std::string libraryFirstFive(const std::vector<std::string>& titles, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < titles.size() && i < 5; ++i) text += (i ? separator : "") + titles[i];
    return text;
}

std::string libraryLowerASCII(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string libraryJoinedOf(const std::string& text) {
    std::string joined;
    for (const auto& t : PowerLibrary::tokens(text)) joined += t;
    return joined;
}

std::string librarySpaced(const std::vector<std::string>& tokens) {
    std::string text;
    for (const auto& t : tokens) text += (text.empty() ? "" : " ") + t;
    return text;
}

}  // namespace

const std::vector<PowerLibrarySelfTest::ShowType>& PowerLibrarySelfTest::sampleShowTypes() {
    static const std::vector<ShowType> types{
        {"GLP impression X5", "impression X5 M2 - Normal", "GLP", "impression X5"},
        {"GLP impression X5 Compact", "impression X5 Compact M2 - Normal", "GLP", "impression X5 Compact"},
        {"Fusion XPAR 12Z", "Fusion XPAR 12Z M1 - Basic", "GLP", "FUSION XPAR 12Z"},
        {"Robe MegaPointe", libraryRobinWord + " MegaPointe Mode 1", "Robe", "MegaPointe"},
        {"Robe Forte HP", libraryRobinWord + " Forte HP Mode 1", "Robe", "FORTE"},
        {"Robe FORTE FS", libraryRobinWord + " FORTE FS Mode 1 - Standard 16 bit", "Robe", "FORTE"},
        {"Robe iForte LTX FS", libraryRobinWord + " iForte LTX FS 54 channel", "Robe", "iFORTE LTX"},
        {"Martin MAC Viper XIP", "MAC Viper XIP Basic", "Martin", "MAC Viper XIP"},
        {"Cameo Zenit W600", "Zenit W 600 4 channel", "Cameo", "Zenit W600"},
        {"Cameo Zenit W300", "Zenit W 300 4 ch", "Cameo", "Zenit W300"},
        {"Pixel Line IP", "Pixel Line IP 117 channel", "", "Pixel Line"},
        {"AF1", "AF1", "Martin", "AF1"},
    };
    return types;
}

bool PowerLibrarySelfTest::runPrinted() {
    SelfTestPrinter printer;
    run([&](bool ok, const std::string& line) { printer.check(ok, line); });
    return printer.verdict();
}

void PowerLibrarySelfTest::run(const std::function<void(bool, const std::string&)>& check) {
    using Tokens = std::vector<std::string>;
    const auto& types = sampleShowTypes();

    check(PowerLibrary::tokens("Zenit W600") == Tokens{"zenit", "w", "600"} &&
              PowerLibrary::tokens("impression X5-Compact") == Tokens{"impression", "x", "5", "compact"},
          "Leistung: Typnamen zerlegt (Buchstabe/Ziffer getrennt, Satzzeichen weg)");

    const auto stripped = [](const std::string& text) { return PowerLibrary::stripMode(PowerLibrary::tokens(text)); };
    check(stripped(types[5].type) == Tokens{libraryLowerASCII(libraryRobinWord), "forte", "fs"} &&
              stripped("impression X5 M2 - Normal") == Tokens{"impression", "x", "5"} &&
              stripped("Pixel Line IP 117 channel") == Tokens{"pixel", "line", "ip"} &&
              stripped("Zenit W 300 4 ch") == Tokens{"zenit", "w", "300"},
          "Leistung: Modus-Zusätze abgeschnitten (Mode 1, M2 - Normal, 117 channel, 4 ch)");

    const PowerLibrary sample = librarySample();
    const auto model = [&](const std::string& m) { return sample.suggestion("", m, ""); };
    const auto compact = model("impression X5 Compact M2 - Normal");
    const auto plain = model("impression X5 M2 - Normal");
    check(compact && compact->entry.model == "impression X5 Compact" && plain && plain->entry.model == "impression X5",
          "Leistung: X5 Compact und X5 sauber getrennt (genauere Variante gewinnt)");

    const auto mega = model(types[3].type), w300 = model("Zenit W 300 4 ch"), viper = model("MAC Viper XIP Basic");
    check(mega && mega->entry.maxW == 670 && w300 && w300->entry.maxW == 350 && viper && viper->entry.maxW == 1500,
          "Leistung: „" + libraryRobinWord + " …“ → Robe, W 300 → W300 (nicht W600), Alias mit Variante");

    check(!model("Zenit W 450") && !sample.suggestion("Robe", "Zenit W600", ""),
          "Leistung: unbekanntes Modell bzw. anderer Hersteller → kein Vorschlag");

    auto a = librarySampleFixture("", "Zenit W 600 4 channel");
    auto b = a;
    b.powerW = 650;
    auto c = librarySampleFixture("", "impression X5 M2 - Normal");
    std::vector<PatchFixture> three{a, b, c};
    const auto groups = sample.groups(three, {});
    check(groups.size() == 2 && groups[0].own == 650.0 && groups[0].missing == 1,
          "Leistung: Typen gruppiert, eigener Wert erkannt");
    const int filled = PowerLibrary::apply(groups, three);
    check(filled == 2 && three[0].powerW == 700.0 && three[1].powerW == 650.0 && three[2].powerW == 310.0,
          "Leistung: übernommen nur für Lampen ohne Wert – eigener Wert (650 W) bleibt");

    const PowerLibrary& shared = PowerLibrary::shared();
    if (shared.entries().empty()) {
        check(!WebRoot::path(), "Leistung: Bibliothek leistungsbibliothek.json fehlt im Web-Ordner");
        return;
    }
    const auto& entries = shared.entries();

    std::set<std::string> seen;
    std::vector<std::string> duplicates;
    for (const auto& e : entries) {
        const std::string key = librarySpaced(PowerLibrary::tokens(e.manufacturer)) + "|" + librarySpaced(PowerLibrary::tokens(e.model)) +
                                "|" + librarySpaced(PowerLibrary::tokens(e.variant.value_or("")));
        if (!seen.insert(key).second) duplicates.push_back(e.title());
    }
    check(duplicates.empty(), fmt::format("Leistung: keine doppelten Einträge ({} Modelle)", entries.size()) +
                                  (duplicates.empty() ? "" : " – doppelt: " + libraryFirstFive(duplicates, ", ")));

    const std::set<std::string> confidences{"datasheet", "dealer", "estimated"};
    std::vector<std::string> implausible, unsourced;
    for (const auto& e : entries) {
        if (!(e.maxW > 0 && e.maxW < 20000) || !e.confidence || !confidences.count(*e.confidence))
            implausible.push_back(e.title());
        if (e.confidence != "estimated" && e.source.value_or("").rfind("http", 0) != 0) unsourced.push_back(e.title());
    }
    check(implausible.empty(), "Leistung: alle Werte plausibel (0–20 kW) mit Sicherheitsangabe" +
                                   (implausible.empty() ? "" : " – " + libraryFirstFive(implausible, ", ")));
    check(unsourced.empty(), "Leistung: Datenblatt-/Händlerwerte mit Quelle (URL)" +
                                 (unsourced.empty() ? "" : " – ohne: " + libraryFirstFive(unsourced, ", ")));

    std::vector<std::string> missing;
    for (const auto& t : types) {
        const auto s = librarySuggestion(shared, librarySampleFixture(t.name, t.type));
        bool met = s.has_value();
        if (met && !t.maker.empty()) met = libraryLowerASCII(s->entry.manufacturer).rfind(libraryLowerASCII(t.maker), 0) == 0;
        if (met) met = libraryJoinedOf(s->entry.model + " " + s->entry.variant.value_or("")).find(libraryJoinedOf(t.model)) !=
                       std::string::npos;
        if (!met) missing.push_back(t.type + " → " + (s ? s->entry.title() : "nichts"));
    }
    std::string missingText;
    for (const auto& m : missing) missingText += (missingText.empty() ? "" : "; ") + m;
    check(missing.empty(), "Leistung: alle 12 Tournee-Haupttypen finden einen Wert" +
                               (missing.empty() ? "" : " – fehlt: " + missingText));

    PatchFixture memoryProbe;
    memoryProbe.manufacturer = "Robe Lighting";
    memoryProbe.model = "MegaPointe";
    if (!PowerMemory::power(memoryProbe)) {
        GDTFInfo without{"Robe Lighting", "MegaPointe", {{"Mode 1", 39}}, std::nullopt};
        GDTFInfo with = without;
        with.powerW = 640;
        const PatchFixture base = librarySampleFixture("", libraryRobinWord + " MegaPointe Mode 1");
        const auto assign = [](PatchFixture f, const GDTFInfo& gdtf) {
            f.manufacturer = gdtf.manufacturer;
            f.model = gdtf.name;
            f.mode = gdtf.modes.front().name;
            f.footprint = gdtf.modes.front().footprint;
            f.footprintEstimated = false;
            f.highlight.clear();
            f.channels.clear();
            f.gdtfFile.clear();
            if (!f.powerW)
                if (auto watts = GDTFAssign::suggestedPower(f, &gdtf)) f.powerW = watts;
            return f;
        };
        const auto s = assign(base, without), u = assign(base, with);
        auto own = base;
        own.powerW = 500;
        const auto v = assign(own, without);
        const auto source = GDTFAssign::powerSource(s, &without);
        check(s.powerW == 670.0 && u.powerW == 640.0 && v.powerW == 500.0 && source &&
                  source->rfind("Bibliothek: Robe MegaPointe", 0) == 0,
              "GDTF zuordnen: ohne PowerConsumption Wert aus der Bibliothek (670 W), GDTF-Wert vor Bibliothek, eigener "
              "Wert (500 W) bleibt");
    }

    const PowerLibrary fresh(entries);
    std::vector<PatchFixture> lamps;
    lamps.reserve(1000);
    for (int j = 0; j < 1000; ++j) {
        const auto& t = types[static_cast<std::size_t>(j) % types.size()];
        lamps.push_back(librarySampleFixture(t.name + " " + std::to_string(j), t.type));
    }
    using WallClock = std::chrono::steady_clock;  // a measurement of real time, not a timer
    const auto start = WallClock::now();
    fresh.suggestion("Robe", libraryRobinWord + " Tetra2 Mode 3", "");
    const auto afterFirst = WallClock::now();
    for (const auto& lamp : lamps) librarySuggestion(fresh, lamp);
    const auto afterAll = WallClock::now();
    const double t1 = std::chrono::duration<double, std::milli>(afterFirst - start).count();
    const double t2 = std::chrono::duration<double, std::milli>(afterAll - afterFirst).count();
    const auto freshFirst = librarySuggestion(fresh, lamps[0]), sharedFirst = librarySuggestion(shared, lamps[0]);
    const bool same = freshFirst.has_value() == sharedFirst.has_value() &&
                      (!freshFirst || freshFirst->entry.title() == sharedFirst->entry.title());
    check(t1 < 40 && t2 < 400 && same,
          fmt::format("Leistung: Tempo – ein neuer Typ {} ms, 1.000 Lampen ({} Typen) {} ms (vorher 22 ms je Lampe ≈ 22 "
                      "s; Debug-Build)",
                      std::llround(t1), types.size(), std::llround(t2)));
}

}  // namespace qv
