#include "Quorvantis/selftests/EnergySelfTest.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Quorvantis/deployments/Deployment.h"
#include "Quorvantis/energy/EinsatzEnergie.h"
#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyCSV.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/energy/Netzqualitaet.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/sites/Site.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

namespace {

using Check = EnergySelfTest::Check;
namespace fs = std::filesystem;

Clock::WallTime energyAt(std::int64_t seconds) { return Clock::WallTime(std::chrono::seconds(seconds)); }

constexpr std::int64_t energyT0 = 1'768'467'600;  // 2026-01-15 09:00 UTC
constexpr std::int64_t energyTEnd = energyT0 + 7200;
constexpr std::int64_t energyT1 = energyT0 + 86'400;
constexpr std::int64_t energyTHk = 1'769'774'400;  // 2026-01-30 12:00 UTC

const LastgangSeries* energySeriesNamed(const LastgangResult& result, const std::string& name) {
    for (const auto& s : result.series)
        if (s.name == name) return &s;
    return nullptr;
}

const LastgangSlot* energySlot(const LastgangSeries* series, std::size_t i) {
    return series && i < series->slots.size() ? &series->slots[i] : nullptr;
}

bool energyNear(const std::optional<double>& value, double expected, double tolerance) {
    return value && std::fabs(*value - expected) < tolerance;
}

// Minute-log fixture and the load profile over it (checks 1 to 12).
void energyProfileChecks(const Check& check) {
    auto& log = MinuteLog::shared();
    for (std::int64_t s = 0; s < 7200; s += 2) {
        const double p = s < 450 ? 10'000 : s < 900 ? 16'000 : s < 1800 ? 10'000 : s < 2700 ? 20'000 : 10'000;
        const MeterValues a{{19026, p}, {19000, 229.5}, {19012, p / 690}, {19050, 50.01}, {19110, 2.1}};
        log.add("meter:A", "DC1-UMG", a, p * static_cast<double>(s) / 3600 + 1'000'000, energyAt(energyT0 + s));
        if (s < 900 || s >= 1800) log.add("meter:B", "DC2-UMG", {{19026, 5000}}, std::nullopt, energyAt(energyT0 + s));
    }
    log.flush(minuteIndex(energyAt(energyTEnd)));
    const auto from = energyAt(energyT0), to = energyAt(energyTEnd);
    const auto rowsA = log.rows("meter:A", from, to);
    const Lastgang::Buckets buckets{{"meter:A", EnergyBucket::make(rowsA, 900, from, to)},
                                    {"meter:B", EnergyBucket::make(log.rows("meter:B", from, to), 900, from, to)}};
    const Lastgang::Names names{{"meter:A", "DC1-UMG"}, {"meter:B", "DC2-UMG"}};
    const auto r1 = Lastgang::compute("verteiler", from, to, to, buckets, names, {});
    const auto* A = energySeriesNamed(r1, "DC1-UMG");
    const auto* B = energySeriesNamed(r1, "DC2-UMG");
    Site site12{Device::newID(), "DC 1+2", "dc", 0, 0.5, 0.5, {"meter:A", "meter:B"}, ""};
    const auto r2 = Lastgang::compute("gesamt", from, to, to, buckets, names, {site12});
    const auto* T = r2.series.empty() ? nullptr : &r2.series.front();
    const auto r3 = Lastgang::compute("standort", from, to, to, buckets, names, {site12});

    check(rowsA.size() == 120 && std::all_of(rowsA.begin(), rowsA.end(), [](const MinuteRow& r) { return r.n == 30; }),
          fmt::format("Minutenmittel: 120 Minuten zu je 30 Live-Werten ({})", rowsA.size()));
    check(A && A->slots.size() == 8, "Lastgang: 8 Viertelstunden in 2 h");
    const auto* a0 = energySlot(A, 0);
    check(a0 && energyNear(a0->watts, 13'000, 1),
          "15-min-Mittel: 7,5 min 10 kW + 7,5 min 16 kW = 13 kW (" +
              EnergySelfTest::number(a0 && a0->watts ? *a0->watts : -1.0) + ")");
    check(A && A->peak && A->peak->start == energyAt(energyT0 + 1800) && energyNear(A->peak->watts, 20'000, 1) &&
              !A->peak->gap(),
          "Spitze: höchste Viertelstunde 09:30–09:45 mit 20 kW");
    const auto* b1 = energySlot(B, 1);
    check(b1 && !b1->watts && b1->gap() && b1->minutes == 0, "getrenntes Gerät: Viertelstunde ohne Werte = Lücke, nicht 0");
    const auto* b0 = energySlot(B, 0);
    const auto* b2 = energySlot(B, 2);
    check(b0 && energyNear(b0->watts, 5000, 1) && b2 && !b2->gap(), "getrenntes Gerät: davor und danach normal");
    const auto* t1 = energySlot(T, 1);
    check(t1 && energyNear(t1->watts, 10'000, 1) && t1->missing == std::vector<std::string>{"DC2-UMG"} && t1->gap(),
          "gesamt: getrennter Verteiler fehlt in der Summe und ist benannt (10 kW statt 15 kW, keine 0)");
    check(T && T->peak && T->peak->start == energyAt(energyT0 + 1800) && energyNear(T->peak->watts, 25'000, 1),
          "gesamt: Spitze 25 kW 09:30–09:45, Viertelstunde mit Lücke zählt nicht");
    check(r3.series.size() == 1 && r3.series[0].name == "DC 1+2" && r3.series[0].slots.size() == 8,
          "Standort: Summe der zugeordneten Verteiler");
    const auto running = Lastgang::slots(buckets.at("meter:A"), from, to, energyAt(energyT0 + 2100));
    check(running.size() == 3 && running.back().expected == 5, "laufende Viertelstunde: 5 von 15 Minuten erwartet");
    const auto single = Lastgang::peak({LastgangSlot{from, 9000.0, 10, 15, {}}});
    check(single && single->gap(), "ohne vollständige Viertelstunde: Spitze trotzdem, aber als Lücke markiert");
    std::string json;
    try {
        json = Lastgang::json(r1).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
    }
    check(json.find("meter:") == std::string::npos && json.find("\"luecke\":true") != std::string::npos,
          "Web-JSON: nur Namen, keine Geräte-IDs; Lücken markiert");
}

void energySet(DeviceMonitor& monitor, const MeterStatus& status, Clock::WallTime time) {
    MeterRemoteState state;
    state.deviceID = monitor.device().id;
    state.status = status;
    state.running = true;
    state.values = {{19026, 7000.0}};
    state.lastUpdate = time;
    state.okCount = 1;
    monitor.applyRemote(state);
}

// A meter that looks connected (or not) through a mirrored state, without any connection.
std::shared_ptr<DeviceMonitor> energyMeter(const std::string& name, const MeterStatus& status, Clock::WallTime time) {
    Device device;
    device.name = name;
    auto monitor = DeviceMonitor::make(device);
    energySet(*monitor, status, time);
    return monitor;
}

// Live meters sampled by the minute log (checks 13 to 15).
void energyLiveChecks(const Check& check) {
    auto& log = MinuteLog::shared();
    const auto t1 = energyAt(energyT1);
    auto live = energyMeter("Live", MeterStatus::online(), t1);
    auto gone = energyMeter("Weg", MeterStatus::error("getrennt"), t1 - std::chrono::seconds(30));
    for (std::int64_t s = 0; s < 60; s += 2) {
        energySet(*live, MeterStatus::online(), t1 + std::chrono::seconds(s));
        log.record({live, gone}, {}, t1 + std::chrono::seconds(s));
    }
    auto old = energyMeter("Alt", MeterStatus::online(), t1 - std::chrono::seconds(60));
    log.record({old}, {}, t1);
    log.flush(minuteIndex(t1) + 2);
    const auto rows = [&](const DeviceMonitor& m, std::int64_t back) {
        return log.rows(MinuteLog::meterKey(m.device().id), t1 - std::chrono::seconds(back), t1 + std::chrono::seconds(120));
    };
    const auto liveRows = rows(*live, 0);
    check(!liveRows.empty() && liveRows.front().n == 30, "verbundenes Gerät: Minute aus 30 Live-Werten");
    check(rows(*gone, 3600).empty(), "getrenntes Gerät: keine Minute aus den stehengebliebenen Werten");
    check(rows(*old, 3600).empty(), "„online“, aber Werte älter als 15 s: zählt nicht");
}

// Counter energy, the deployment table and the price (checks 16 to 22).
void energyDeploymentChecks(const Check& check) {
    const auto t0 = energyAt(energyT0);
    const std::vector<std::pair<int, double>> readings{{0, 1000}, {60, 1500}, {120, 2000}, {180, 100}, {240, 600}, {900, 900}};
    std::vector<EinsatzEnergie::Reading> list;
    for (const auto& [offset, wh] : readings) list.push_back({t0 + std::chrono::seconds(offset), wh});
    const auto counted = EinsatzEnergie::counter(list);
    check(counted && std::fabs(counted->wh - 1800) < 0.001 && counted->rollbacks.size() == 1 && counted->gaps.size() == 1,
          "kWh: Rücksprung (2000 → 100 Wh) nicht abgezogen, Abschnitte summiert = 1,8 kWh; Lücke gekennzeichnet (" +
              EnergySelfTest::number(counted ? counted->wh : -1.0) + ")");
    check(!EinsatzEnergie::counter({{t0, 5}}), "kWh: ein einzelner Zählerstand ergibt keine Energie");

    Deployment deployment{Device::newID(), "Test", t0, t0 + std::chrono::seconds(900), {}, {}};
    const auto aID = Device::newID(), bID = Device::newID();
    deployment.devices = {{aID, "DC1-UMG"}, {bID, "Ohne Zähler"}};
    for (const auto& [offset, wh] : readings)
        deployment.samples[aID].push_back({t0 + std::chrono::seconds(offset), {{19068, wh}, {19026, 6000.0}}});
    for (int m = 0; m <= 10; ++m) deployment.samples[bID].push_back({t0 + std::chrono::seconds(60 * m), {{19026, 6000.0}}});
    const Site site1{Device::newID(), "DC 1", "dc", 0, 0.5, 0.5, {MinuteLog::meterKey(aID)}, ""};
    const auto tab = EinsatzEnergie::table(deployment, {site1}, 0.4);
    const auto rowNamed = [&](const std::string& name) -> const EinsatzEnergie::Row* {
        for (const auto& row : tab.devices)
            if (row.name == name) return &row;
        return nullptr;
    };
    const auto startsWith = [](const std::vector<std::string>& notes, const std::string& prefix) {
        return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    const auto* rowA = rowNamed("DC1-UMG");
    check(rowA && energyNear(rowA->kWh, 1.8, 1e-9) && energyNear(rowA->cost, 0.72, 1e-9) &&
              startsWith(rowA->notes, "Zähler-Rücksprung") && startsWith(rowA->notes, "Lücke"),
          "Einsatz: 1,8 kWh × 0,40 € = 0,72 €, Rücksprung und Lücke im Hinweis");
    const auto* rowB = rowNamed("Ohne Zähler");
    check(rowB && energyNear(rowB->kWh, 1.0, 1e-9) && !rowB->notes.empty() &&
              rowB->notes.front().find("geschätzt") != std::string::npos,
          "ohne Zähler: aus der Leistung geschätzt (6 kW × 10 min = 1 kWh) und so gekennzeichnet");
    check(!tab.sites.empty() && energyNear(tab.sites.front().kWh, 1.8, 1e-9) && energyNear(tab.total.kWh, 2.8, 1e-9),
          "Standort und Einsatz gesamt summiert");
    check(!EinsatzEnergie::table(deployment, {}, std::nullopt).total.cost, "ohne Preis: keine Kosten");
    const auto p1 = EnergyPrice::parse("0,35"), p2 = EnergyPrice::parse("0.35 €");
    check(p1 && *p1 == 0.35 && p2 && *p2 == 0.35 && !EnergyPrice::parse("") && !EnergyPrice::parse("abc"),
          "Preis pro kWh: Komma und Punkt, leer = keine Kosten");
}

std::string energySplitRest(const std::string& file) { return file.size() >= 3 ? file.substr(3) : std::string{}; }

std::vector<std::string> energyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find("\r\n", start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// CSV export (checks 23 to 28).
void energyCSVChecks(const Check& check) {
    const auto m0 = minuteIndex(energyAt(energyT0));
    try {
        const auto file = EnergyCSV::make(
            {{"DC 1; Licht", {MinuteRow{m0, 30, {{19000, 229.54}, {19026, 12345.6}, {19044, 0.987}}, 1'234'567.0}}}},
            EnergyCSV::Zone::utc);
        const auto text = energySplitRest(file);
        const auto lines = energyLines(text);
        check(file.rfind("\xEF\xBB\xBF", 0) == 0, "CSV: UTF-8 mit BOM");
        check(lines[0].rfind("Zeit;Verteiler;U L1 [V];", 0) == 0 && lines[0].find("cos φ L1") != std::string::npos,
              "CSV: Kopfzeile mit Semikolon und Einheiten");
        const std::string second = lines.size() > 1 ? lines[1] : std::string{};
        const bool shape = lines.size() == 3 && second.rfind("15.01.2026 09:00;\"DC 1; Licht\";229,5;", 0) == 0 &&
                           second.find(";12346;") != std::string::npos && second.find(";0,987;") != std::string::npos &&
                           second.find(";1234,567;") != std::string::npos && second.size() >= 3 &&
                           second.compare(second.size() - 3, 3, ";30") == 0 && text.size() >= 2 &&
                           text.compare(text.size() - 2, 2, "\r\n") == 0;
        check(shape, "CSV: Dezimalkomma, Name mit Semikolon in Anführungszeichen, CRLF (" + second + ")");
    } catch (...) {
        check(false, "CSV: erzeugt");
    }
    std::string whole;
    try {
        whole = EnergyCSV::local(std::vector<std::string>{"meter:A"}, energyAt(energyT0), energyAt(energyTEnd),
                                 std::nullopt);
    } catch (...) {
    }
    auto lines = energyLines(whole);
    check(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }) == 121,
          "CSV-Export eines Verteilers: Kopf + 120 Minuten");
    const std::vector<std::pair<std::string, std::string>> cells{{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                                                                 {"+49 Rack", "'+49 Rack"},
                                                                 {"-DC 1", "'-DC 1"},
                                                                 {"@SUM(A1)", "'@SUM(A1)"},
                                                                 {"\tDC", "'\tDC"},
                                                                 {"DC 1-2", "DC 1-2"}};
    check(std::all_of(cells.begin(), cells.end(), [](const auto& c) { return EnergyCSV::field(c.first) == c.second; }),
          "CSV: Name mit =, +, -, @ oder Tab am Anfang mit ' (keine Formel in Excel), sonst unverändert");
    std::string formula;
    try {
        formula = energySplitRest(EnergyCSV::make(
            {{"=cmd|' /C calc'!A0", {MinuteRow{m0, 1, {{19026, -500.0}}, std::nullopt}}}}, EnergyCSV::Zone::utc));
    } catch (...) {
    }
    check(formula.find(";'=cmd|' /C calc'!A0;") != std::string::npos && formula.find(";-500;") != std::string::npos,
          "CSV: Formel-Name entschärft, negative Leistung bleibt eine Zahl");
}

// Mains quality (checks 29 to 36).
void energyQualityChecks(const Check& check) {
    const auto windows = [](std::initializer_list<std::pair<int, std::map<std::int64_t, double>>> groups,
                            std::int64_t minutes = 10) {
        std::vector<EnergyBucket> list;
        for (const auto& [count, values] : groups)
            for (int i = 0; i < count; ++i) list.push_back({0, minutes, values, std::nullopt});
        return list;
    };
    const auto crit = [](const Netzqualitaet::Report& report, const std::string& name) -> const Netzqualitaet::Criterion* {
        for (const auto& c : report.criteria)
            if (c.name == name) return &c;
        return nullptr;
    };
    const auto levelIs = [&](const Netzqualitaet::Report& report, const std::string& name, Netzqualitaet::Level level) {
        const auto* c = crit(report, name);
        return c && c->level == level;
    };
    using L = Netzqualitaet::Level;
    const auto bounds = Netzqualitaet::evaluate(
        "x", windows({{10, {{19000, 207}, {19050, 49.5}, {19110, 8}, {90000, 2}}},
                      {10, {{19000, 253}, {19050, 50.5}, {19110, 0}, {90000, 0}}}}));
    check(levelIs(bounds, "Spannung L-N", L::ok) && levelIs(bounds, "Frequenz", L::ok) &&
              levelIs(bounds, "THD Spannung", L::ok) && levelIs(bounds, "Unsymmetrie U2/U1", L::ok),
          "Netzqualität: 207 V, 253 V, 49,5 Hz, 50,5 Hz, THD 8 %, Unsymmetrie 2 % liegen genau auf der Grenze = im Band");
    const auto v95 = Netzqualitaet::evaluate("x", windows({{19, {{19000, 230}}}, {1, {{19000, 206.9}}}}));
    const auto* v95c = crit(v95, "Spannung L-N");
    check(v95c && v95c->level == L::warn && v95c->share == 0.95, "Spannung: 95 % im Band = erfüllt (orange, einzelne außerhalb)");
    check(levelIs(Netzqualitaet::evaluate("x", windows({{18, {{19000, 230}}}, {1, {{19000, 206.9}}}, {1, {{19000, 253.1}}}})),
                  "Spannung L-N", L::bad),
          "Spannung: 90 % im Band = nicht erfüllt");
    check(levelIs(Netzqualitaet::evaluate("x", windows({{199, {{19050, 50.0}}}, {1, {{19050, 49.49}}}})), "Frequenz", L::warn),
          "Frequenz: 99,5 % im Band = erfüllt");
    check(levelIs(Netzqualitaet::evaluate("x", windows({{198, {{19050, 50.0}}}, {1, {{19050, 49.49}}}, {1, {{19050, 50.6}}}})),
                  "Frequenz", L::bad),
          "Frequenz: 99 % im Band = nicht erfüllt");
    const auto high = Netzqualitaet::evaluate("x", windows({{10, {{19110, 8.01}, {90000, 2.01}}}}));
    check(levelIs(high, "THD Spannung", L::bad) && levelIs(high, "Unsymmetrie U2/U1", L::bad),
          "THD 8,01 % und Unsymmetrie 2,01 % außerhalb");
    auto shortWindow = windows({{1, {{19000, 150}}}}, 4);
    const auto full = windows({{1, {{19000, 230}}}});
    shortWindow.insert(shortWindow.end(), full.begin(), full.end());
    const auto shortReport = Netzqualitaet::evaluate("x", shortWindow);
    check(shortReport.windows == 1 && levelIs(shortReport, "Spannung L-N", L::ok),
          "Fenster mit weniger als 5 Minuten Werten zählt nicht");
    const auto phase = Netzqualitaet::evaluate("x", windows({{1, {{19000, 230}, {19002, 0}, {19004, 0}}}}));
    const auto* phaseV = crit(phase, "Spannung L-N");
    check(phaseV && phaseV->count == 1 && levelIs(phase, "Frequenz", L::none),
          "nicht angeschlossene Phase zählt nicht; ohne Werte: keine Bewertung");
}

std::vector<std::string> energyDayNames(EnergyArchive& archive) {
    std::vector<std::string> days;
    for (const auto& folder : archive.dayFolders()) days.push_back(folder.filename().string());
    return days;
}

// Archive, its format and its housekeeping (checks 37 to 47).
void energyArchiveChecks(const Check& check, const fs::path& tmp) {
    auto& archive = EnergyArchive::shared();
    const auto from = energyAt(energyT0), to = energyAt(energyTEnd);
    const auto rows = archive.read("meter:A", from, to);
    const bool first = !rows.empty() && rows.front().v.count(19026) &&
                       std::fabs(rows.front().v.at(19026) - 10'000) < 0.5 && rows.front().n == 30;
    check(rows.size() == 120 && first,
          fmt::format("Archiv: Minutenwerte als Tagesdatei geschrieben und wieder gelesen ({})", rows.size()));
    const auto keys = archive.keys(from, to);
    check(std::find(keys.begin(), keys.end(), "meter:A") != keys.end() && archive.name("meter:A") == "DC1-UMG",
          "Archiv: Verteiler und Namen bekannt");
    const auto parsed = EnergyArchive::parse(EnergyArchive::header("rack:00:11", "Rack 1") + "5 2 - 230 -\n");
    check(!parsed.rows.empty() && parsed.rows.front().v.count(19000) && parsed.rows.front().v.at(19000) == 230,
          "Archiv: Kanäle laut Kopfzeile, „-“ = kein Wert");

    for (const char* day : {"2026-01-20", "2026-01-25", "2026-01-29", "2026-01-30"}) {
        std::error_code ec;
        fs::create_directories(tmp / day, ec);
        // 400,000 bytes; the archive counts a folder as its own only when its files begin like day files.
        std::string file = EnergyArchive::header("meter:X", "X");
        file.resize(400'000, '\0');
        std::ofstream(tmp / day / "meter_X.txt", std::ios::binary) << file;
    }
    const auto tHk = energyAt(energyTHk);
    archive.housekeeping(tHk);
    const auto days = energyDayNames(archive);
    const auto has = [&](const char* day) { return std::find(days.begin(), days.end(), day) != days.end(); };
    check(!has("2026-01-15") && !has("2026-01-20"), "Rotation: Tage älter als die Aufbewahrung (7 Tage) gelöscht");
    std::string joined;
    for (std::size_t i = 0; i < days.size(); ++i) joined += (i ? ", " : "") + days[i];
    check(days == std::vector<std::string>{"2026-01-29", "2026-01-30"},
          "Größengrenze (1 MB): älteste Tage gelöscht, bis es passt; heute bleibt (" + joined + ")");
    const auto usage = [&](double percent, std::int64_t free) {
        archive.setDiskUsageOverride([percent, free] { return std::optional<EnergyDiskUsage>(EnergyDiskUsage{percent, free}); });
    };
    usage(85.0, 50'000'000'000);
    archive.housekeeping(tHk);
    check(energyDayNames(archive) == std::vector<std::string>{"2026-01-30"} && archive.paused() &&
              archive.problem().value_or("").find("angehalten") != std::string::npos,
          "Platte über 80 %: ältere Tage gelöscht, reicht es nicht, hält das Archiv an");
    archive.append("meter:Z", "Z", MinuteRow{minuteIndex(tHk), 1, {{19026, 1.0}}, std::nullopt});
    check(!fs::exists(tmp / "2026-01-30" / "meter_Z.txt"), "angehalten: nichts mehr geschrieben");
    usage(50.0, 1'500'000'000);
    archive.housekeeping(tHk);
    check(archive.paused(), "unter 2 GB frei: bleibt angehalten");
    usage(50.0, 5'000'000'000);
    archive.housekeeping(tHk);
    check(!archive.paused(), "wieder Platz: Archiv läuft weiter");
    const auto config = [](std::string folder, std::int64_t retention) {
        return EnergyArchiveConfig{std::move(folder), retention, 2000, 80, true};
    };
    check(EnergyArchive::validate(config("/mnt/../etc", 400)) && EnergyArchive::validate(config("rel/pfad", 400)) &&
              !EnergyArchive::validate(config("", 400)) && EnergyArchive::validate(config("", 2)),
          "Archiv-Einstellungen: nur volle Pfade ohne „..“, Aufbewahrung mindestens 7 Tage");
    check(EnergyArchiveConfig{}.retentionDays == 400, "Aufbewahrung Standard 400 Tage");
}

}  // namespace

std::string EnergySelfTest::number(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

bool EnergySelfTest::run() {
    SelfTestPrinter printer;
    const Check check = [&printer](bool ok, const std::string& text) { printer.check(ok, text); };
    const fs::path tmp = fs::temp_directory_path() / ("qv-energie-" + Device::newID());
    std::error_code ec;
    fs::create_directories(tmp, ec);
    auto& archive = EnergyArchive::shared();
    archive.useTestFolder(tmp, EnergyArchiveConfig{"", 7, 1, 80, true});
    archive.setDiskUsageOverride([] { return std::optional<EnergyDiskUsage>(EnergyDiskUsage{40.0, 50'000'000'000}); });
    MinuteLog::shared().resetForTests();

    energyProfileChecks(check);
    energyLiveChecks(check);
    energyDeploymentChecks(check);
    energyCSVChecks(check);
    energyLoad(check, tmp);
    energyQualityChecks(check);
    energyArchiveChecks(check, tmp);

    const bool passed = printer.verdict();
    MinuteLog::shared().resetForTests();
    archive.useTestFolder(std::nullopt, EnergyArchiveConfig{});
    Lastgang::resetCacheForTests();
    fs::remove_all(tmp, ec);
    return passed;
}

}  // namespace qv
