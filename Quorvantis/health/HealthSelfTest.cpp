#include "Quorvantis/health/HealthSelfTest.h"

#include <iostream>
#include <string>
#include <vector>

#include "Quorvantis/health/NetHealth.h"
#include "core/foundation/AppFolders.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

namespace {

// Checks that need the network health checks (switch readings, ping rounds, host readings, the
// temperature rule), by their line text.
void healthSelfTestNotYet(SelfTestPrinter& printer, std::initializer_list<const char*> lines) {
    for (const char* line : lines) printer.info(std::string(line) + " – noch nicht verfügbar (Netzwerk-Prüfungen fehlen)");
}

NetDevice healthSelfTestDevice(const std::string& name, const std::string& ip, NetDeviceRole role,
                               const std::string& templateID = {}) {
    NetDevice device;
    device.name = name;
    device.ip = ip;
    device.role = role;
    device.templateID = templateID;
    return device;
}

NetProblem healthSelfTestProblem(const std::string& key, const std::string& device, const std::string& text,
                                 NetSeverity severity) {
    NetProblem problem;
    problem.id = key;
    problem.device = device;
    problem.text = text;
    problem.severity = severity;
    problem.start = clock().now();
    return problem;
}

}  // namespace

bool HealthSelfTest::run() { return run(std::cout, AppFolders::data()); }

bool HealthSelfTest::run(std::ostream& out, const std::filesystem::path& folder) {
    SelfTestPrinter printer(out);
    NetHealth::dryRun = true;
    NetHealth health(folder);
    health.detach();
    HealthConfig config;
    health.setConfig(config);
    config.latencyDelay = 0;
    health.setConfig(config);
    const auto now = clock().now();

    healthSelfTestNotYet(printer, {"Port mit Nachbar (kein Switch) ausgefallen → 🟠 „Port 1 (LumiNode 12): Link down“"});
    printer.check(NetHealth::portDownSeverity(std::string("DC4-C300-TOP gi24"), {"dc4-c300-top"}) == NetSeverity::high &&
                      NetHealth::portDownSeverity(std::nullopt, {"dc4-c300-top"}) == NetSeverity::info,
                  "Port zum Switch aus → Hoch, ohne Nachbar → Info");
    healthSelfTestNotYet(
        printer,
        {"Port wieder da → Ausfall behoben", "Geschwindigkeitsabfall erst nach 20 s", "Auslastung 90 % erst nach 60 s",
         "Link down: Port mit Beschreibung gemeldet („Port gi33 (208 RoboCam 1): Link down“), unbenannter nie aktiver Port nicht",
         "… Link wieder da: ✅ „Port gi33 (208 RoboCam 1): Link wieder da“",
         "3 Link-Wechsel in 5 min → flattert", "Antwortzeit 80 ms → Warnung", "Paketverlust ≈ 33 % → Mittel",
         "Pult aus, lieferte keine Showdaten → Hoch"});

    // Input errors of one port, polls 5 s apart: a learned 0.2/s, then 5/s.
    {
        const auto sw = healthSelfTestDevice("Switch", "10.0.0.3", NetDeviceRole::networkSwitch);
        std::optional<SwitchStatus> previous;
        std::uint64_t counter = 0;
        int polls = 0;
        const std::string key = "port/" + sw.id + "/1/err";
        const auto poll = [&](std::uint64_t added) {
            counter += added;
            SwitchStatus status;
            status.time = now + std::chrono::seconds(5 * ++polls);
            SwitchStatus::Port port(1, "1", "", true, true, 1000, 0, 0, counter);
            status.ports.push_back(port);
            health.observeSwitch(sw, status, previous, {});
            previous = status;
            return health.problem(key);
        };
        poll(0);
        for (int i = 0; i < 5; ++i) poll(1);
        const bool quietTwice = !poll(25) && !poll(25);
        const NetProblem* open = poll(25);
        printer.check(quietTwice && open && open->severity == NetSeverity::average &&
                          open->text == "Port 1: anhaltend Eingangsfehler, 5,0/s (normal 0,2/s)",
                      "Eingangsfehler 5/s bei Normalwert 0,2/s: erst nach 3 Abfragen in Folge 🟠 „anhaltend Eingangsfehler, 5,0/s (normal 0,2/s)“");
        const bool staysOpen = poll(1) && poll(1);
        const bool closed = !poll(1);
        printer.check(staysOpen && closed && !health.resolved().empty() &&
                          health.resolved().front().clearedText == std::optional<std::string>("Port 1: Eingangsfehler wieder normal"),
                      "… 3 ruhige Abfragen: ✅ „Eingangsfehler wieder normal“ (kein Auf und Zu dazwischen)");
        bool noisy = false;
        for (int i = 0; i < 12; ++i) noisy = poll(i % 4 == 3 ? 12 : 2) || noisy;
        printer.check(!noisy, "Grundrauschen 0,4/s mit einzelnen Spitzen: keine Meldung");
    }

    // Outage severity.
    auto wifi = healthSelfTestDevice("WiFi", "2.0.0.1", NetDeviceRole::networkSwitch);
    const auto core = healthSelfTestDevice("Core", "10.0.0.1", NetDeviceRole::networkSwitch, "cisco-business");
    auto main = healthSelfTestDevice("MA Main", "10.0.0.2", NetDeviceRole::console, "ma3-console");
    main.parentID = core.id;
    const auto router = healthSelfTestDevice("Router", "10.0.0.254", NetDeviceRole::other, "router-fw");
    std::vector<NetDevice> devices{wifi, core, main, router};
    printer.check(health.offlineSeverity(wifi, devices, now) == NetSeverity::warning,
                  "WLAN/Switch ohne Geräte dahinter aus → Warnung");
    printer.check(health.offlineSeverity(core, devices, now) == NetSeverity::high &&
                      health.offlineSeverity(main, devices, now) == NetSeverity::high,
                  "Switch mit Pult dahinter / Pult ohne Showdaten aus → Hoch");
    auto& showActive = health.observations().showActive;
    showActive[main.id] = now;
    printer.check(health.offlineSeverity(main, devices, now) == NetSeverity::disaster &&
                      health.offlineSeverity(core, devices, now) == NetSeverity::disaster,
                  "Pult liefert Showdaten → Ausfall von Pult und Switch davor = Katastrophe");
    showActive[main.id] = now - std::chrono::seconds(605);
    printer.check(health.offlineSeverity(main, devices, now) == NetSeverity::high, "Showdaten älter als 10 min → wieder Hoch");
    printer.check(health.offlineSeverity(router, devices, now) == NetSeverity::warning, "Router (Vorlage Mittel) → Warnung");
    wifi.alarmOnOffline = false;
    printer.check(health.offlineSeverity(wifi, devices, now) == NetSeverity::info, "„Ausfall melden“ aus → Info");
    showActive[main.id] = now;
    auto onPC = main;
    onPC.templateID = "ma3-onpc";
    printer.check(health.offlineSeverity(onPC, devices, now) == NetSeverity::high, "Vorlage begrenzt nach oben (onPC: Hoch)");

    {
        const auto pc = healthSelfTestDevice("PC", "10.0.0.4", NetDeviceRole::other);
        SwitchStatus before;
        before.uptime = 100000;
        before.time = now;
        SwitchStatus older = before;
        older.uptime = 20;
        older.time = now - std::chrono::seconds(5);
        health.observeSwitch(pc, older, before, {});
        const bool olderIgnored = !health.hostReboots().count(pc.id) || health.hostReboots().at(pc.id).empty();
        SwitchStatus newer = older;
        newer.time = now + std::chrono::seconds(5);
        health.observeSwitch(pc, newer, before, {});
        printer.check(olderIgnored && health.hostReboots().count(pc.id) && health.hostReboots().at(pc.id).size() == 1,
                      "Neustart: ältere Lesung nach neuerer kein Neustart, echte kleinere Laufzeit schon");
    }

    // Down host adapters.
    const std::map<std::string, NetInterface> known{
        {"vlan0", NetInterface("vlan0", 9, "192.168.0.96", "255.255.255.0", "192.168.0.255")},
        {"en26", NetInterface("en26", 8, "192.168.230.46", "255.255.255.0", "192.168.230.255")}};
    const NetHealth::LiveLinks live{{"en26", {false, {}}}, {"vlan0", {true, {}}}};
    printer.check(NetHealth::downAdapterNames(known, live) == std::set<std::string>{"en26", "vlan0"},
                  "Adapter ohne Link oder ohne IP gilt als ausgefallen");
    const std::map<std::string, std::string> bothDown{{"en26", "AX88179B"}, {"vlan0", "MA net"}};
    const std::map<std::string, std::string> oneDown{{"en26", "AX88179B"}};
    printer.check(NetHealth::downAdapter("192.168.0.124", known, bothDown) == std::optional<std::string>("Rechner-Adapter MA net") &&
                      !NetHealth::downAdapter("10.0.0.5", known, bothDown) &&
                      !NetHealth::downAdapter("192.168.0.124", known, oneDown),
                  "Gerät im Netz eines ausgefallenen Rechner-Adapters = Folge; anderes Netz bzw. Netz noch verbunden = eigene Meldung");

    // Grouped notices.
    std::vector<std::string> nodes;
    for (int n = 1; n <= 23; ++n) nodes.push_back("Node " + std::to_string(n));
    const auto single = NetHealth::noticeText(
        {healthSelfTestProblem("off/sw", "DC4-C300-TOP", "nicht erreichbar (192.168.230.108)", NetSeverity::high)},
        {{"off/sw", nodes}}, false);
    printer.check(single.device == "DC4-C300-TOP" &&
                      single.text.find("23 Geräte dahinter ebenfalls weg: Node 1, Node 2") != std::string::npos && single.alarm,
                  "Eine Mitteilung: Switch aus + 23 Geräte dahinter");
    std::vector<NetProblem> many;
    for (int n = 1; n <= 9; ++n)
        many.push_back(healthSelfTestProblem("x" + std::to_string(n), "Gerät " + std::to_string(n), "nicht erreichbar",
                                             n == 5 ? NetSeverity::disaster : NetSeverity::warning));
    const auto grouped = NetHealth::noticeText(many, {}, false);
    printer.check(grouped.device == "9 Meldungen" && grouped.text.starts_with("Katastrophe: Gerät 5") &&
                      grouped.text.find("… und 3 weitere") != std::string::npos,
                  "Viele gleichzeitige Meldungen = eine Sammel-Mitteilung, Schlimmstes zuerst");

    healthSelfTestNotYet(printer, {"in Wartung → nur protokolliert", "Bestätigen mit Notiz", "wieder online → behoben und im Verlauf",
                                   "Einlernen (25 Abfragen um 56 °C) → kein Alarm", "+6 °C → noch normal",
                                   "+15 °C bei gleicher Last → Kühlung prüfen (Hoch)", "wieder normal → behoben",
                                   "Pult mit Lüftermessung → kein Temperaturanstieg-Alarm"});
    return printer.verdict();
}

}  // namespace qv
