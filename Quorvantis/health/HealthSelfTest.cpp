#include "Quorvantis/health/HealthSelfTest.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "Quorvantis/health/NetHealth.h"
#include "core/foundation/AppFolders.h"
#include "platform/SelfTestPrinter.h"

namespace qv {

namespace {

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

// One port of a made-up reading: up at a speed, or down (speed 0).
SwitchStatus::Port healthSelfTestPort(long index, bool up, int speed, std::optional<std::string> neighbor = {},
                                      std::uint64_t errors = 0, const std::string& name = {},
                                      const std::string& alias = {}) {
    SwitchStatus::Port port(index, name.empty() ? std::to_string(index) : name, alias, up, true, up ? speed : 0, 0, 0,
                            errors);
    port.neighbor = std::move(neighbor);
    return port;
}

SwitchStatus healthSelfTestReading(std::vector<SwitchStatus::Port> ports) {
    SwitchStatus status;
    status.ports = std::move(ports);
    return status;
}

// A console reading: "CPU" at `celsius`, the load, and a fan when its speed is given.
SwitchStatus healthSelfTestConsole(double celsius, double load, std::optional<double> fan = {}) {
    SwitchStatus status;
    status.maProduct = "GMA3_FS";
    status.maClass = "console";
    status.cpuPercent = load;
    status.temperatures.push_back({"CPU", celsius});
    if (fan) {
        SwitchStatus::Component component;
        component.name = "Lüfter 1";
        component.ok = true;
        component.state = std::to_string(static_cast<long>(*fan)) + " U/min";
        component.rpm = fan;
        status.fans.push_back(component);
    }
    return status;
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
    const double portDownDelay = NetHealth::portDownDelay;
    NetHealth::portDownDelay = 0;
    const auto now = clock().now();
    const auto has = [&](const std::string& prefix) -> const NetProblem* {
        for (const auto& p : health.problems())
            if (p.id.rfind(prefix, 0) == 0) return &p;
        return nullptr;
    };
    const auto resolvedText = [&](const std::string& key) -> std::optional<std::string> {
        for (const auto& p : health.resolved())
            if (p.id == key) return p.clearedText;
        return std::nullopt;
    };

    // Ports of a switch.
    const auto giga = healthSelfTestDevice("GigaCore FOH", "127.0.0.1", NetDeviceRole::networkSwitch, "luminex-gigacore");
    const std::string gp = "port/" + giga.id;
    const auto r1 = healthSelfTestReading({healthSelfTestPort(1, true, 1000, "LumiNode 12"), healthSelfTestPort(2, true, 1000)});
    const auto r2 = healthSelfTestReading({healthSelfTestPort(1, false, 0), healthSelfTestPort(2, true, 1000)});
    health.observeSwitch(giga, r1, std::nullopt, {});
    health.observeSwitch(giga, r2, r1, {});
    const NetProblem* down = has(gp + "/1/down");
    printer.check(down && down->severity == NetSeverity::average && down->text == "Port 1 (LumiNode 12): Link down",
                  "Port mit Nachbar (kein Switch) ausgefallen → 🟠 „Port 1 (LumiNode 12): Link down“");
    printer.check(NetHealth::portDownSeverity(std::string("DC4-C300-TOP gi24"), {"dc4-c300-top"}) == NetSeverity::high &&
                      NetHealth::portDownSeverity(std::nullopt, {"dc4-c300-top"}) == NetSeverity::info,
                  "Port zum Switch aus → Hoch, ohne Nachbar → Info");
    const auto r3 = healthSelfTestReading({healthSelfTestPort(1, true, 100), healthSelfTestPort(2, true, 1000)});
    health.observeSwitch(giga, r3, r2, {});
    printer.check(!has(gp + "/1/down"), "Port wieder da → Ausfall behoben");
    printer.check(!has(gp + "/1/speed"), "Geschwindigkeitsabfall erst nach 20 s");
    const auto r4 = healthSelfTestReading({healthSelfTestPort(1, true, 100), healthSelfTestPort(2, true, 1000, {}, 50)});
    health.observeSwitch(giga, r4, r3, {{2, {900'000'000.0, 1'000'000.0}}});
    printer.check(!has(gp + "/2/util"), "Auslastung 90 % erst nach 60 s");

    const auto oben = healthSelfTestDevice("FOH-oben", "127.0.0.3", NetDeviceRole::networkSwitch);
    const std::string op = "port/" + oben.id;
    const auto upReading = healthSelfTestReading({healthSelfTestPort(33, true, 1000, {}, 0, "gi33", "208 RoboCam 1"),
                                                  healthSelfTestPort(34, true, 1000, {}, 0, "gi34")});
    const auto downReading = healthSelfTestReading({healthSelfTestPort(33, false, 0, {}, 0, "gi33", "208 RoboCam 1"),
                                                    healthSelfTestPort(34, false, 0, {}, 0, "gi34")});
    health.observeSwitch(oben, upReading, std::nullopt, {});
    health.observeSwitch(oben, downReading, upReading, {});
    const NetProblem* linkDown = has(op + "/33/down");
    printer.check(linkDown && linkDown->text == "Port gi33 (208 RoboCam 1): Link down" && !has(op + "/34/down"),
                  "Link down: Port mit Beschreibung gemeldet („Port gi33 (208 RoboCam 1): Link down“), unbenannter nie "
                  "aktiver Port nicht");
    health.observeSwitch(oben, upReading, downReading, {});
    printer.check(!has(op + "/33/down") &&
                      resolvedText(op + "/33/down") == std::optional<std::string>("Port gi33 (208 RoboCam 1): Link wieder da"),
                  "… Link wieder da: ✅ „Port gi33 (208 RoboCam 1): Link wieder da“");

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

    const auto r5 = healthSelfTestReading({healthSelfTestPort(1, false, 0), healthSelfTestPort(2, true, 1000, {}, 50)});
    health.observeSwitch(giga, r5, r4, {});
    health.observeSwitch(giga, r4, r5, {});
    health.observeSwitch(giga, r5, r4, {});
    printer.check(has(gp + "/1/flap") != nullptr, "3 Link-Wechsel in 5 min → flattert");

    // Pings of a console.
    auto console = healthSelfTestDevice("grandMA3 FOH", "127.0.0.2", NetDeviceRole::console);
    DeviceState state;
    state.online = true;
    const auto round = [&](std::optional<double> reply) {
        std::map<std::string, double> replies;
        if (reply) replies[console.ip] = *reply;
        health.observePings({console}, replies, {{console.id, state}}, {});
    };
    for (int i = 0; i < 6; ++i) round(0.08);
    printer.check(has("lat/" + console.id) != nullptr, "Antwortzeit 80 ms → Warnung");
    for (int k = 0; k < 24; ++k) round(k % 3 == 0 ? std::nullopt : std::optional<double>(0.002));
    printer.check(has("loss/" + console.id) != nullptr, "Paketverlust ≈ 33 % → Mittel");
    console.templateID = "ma3-console";
    health.setMaintenance(console.id, now + std::chrono::seconds(60));
    state.online = false;
    round(std::nullopt);
    const NetProblem* outage = has("off/" + console.id);
    const std::optional<NetProblem> heldOutage = outage ? std::optional<NetProblem>(*outage) : std::nullopt;
    printer.check(outage && outage->severity == NetSeverity::high, "Pult aus, lieferte keine Showdaten → Hoch");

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

    // Maintenance, acknowledgement and resolving of the console's outage.
    printer.check(heldOutage && heldOutage->maintenance, "in Wartung → nur protokolliert");
    health.acknowledge("off/" + console.id, "Pult bewusst aus");
    const NetProblem* acknowledged = has("off/" + console.id);
    printer.check(acknowledged && acknowledged->acknowledged, "Bestätigen mit Notiz");
    state.online = true;
    round(0.002);
    printer.check(!has("off/" + console.id) &&
                      std::any_of(health.resolved().begin(), health.resolved().end(),
                                  [&](const NetProblem& p) { return p.id == "off/" + console.id; }),
                  "wieder online → behoben und im Verlauf");

    // Temperature rise of consoles without fan readings.
    NetHealth::tempRiseDelay = 0;
    const auto service = healthSelfTestDevice("Service-DC1", "127.0.0.3", NetDeviceRole::console);
    for (int k = 0; k < 25; ++k) health.observeSwitch(service, healthSelfTestConsole(55 + k % 3, 15), std::nullopt, {});
    printer.check(!has("temprise/" + service.id), "Einlernen (25 Abfragen um 56 °C) → kein Alarm");
    health.observeSwitch(service, healthSelfTestConsole(62, 15), std::nullopt, {});
    printer.check(!has("temprise/" + service.id), "+6 °C → noch normal");
    health.observeSwitch(service, healthSelfTestConsole(71, 15), std::nullopt, {});
    const NetProblem* rise = has("temprise/" + service.id);
    printer.check(rise && rise->severity == NetSeverity::high, "+15 °C bei gleicher Last → Kühlung prüfen (Hoch)");
    for (int k = 0; k < 3; ++k) health.observeSwitch(service, healthSelfTestConsole(56, 15), std::nullopt, {});
    printer.check(!has("temprise/" + service.id), "wieder normal → behoben");
    const auto second = healthSelfTestDevice("Pult 2", "127.0.0.4", NetDeviceRole::console);
    for (int k = 0; k < 25; ++k) health.observeSwitch(second, healthSelfTestConsole(56, 15, 790), std::nullopt, {});
    health.observeSwitch(second, healthSelfTestConsole(75, 15, 790), std::nullopt, {});
    printer.check(!has("temprise/" + second.id), "Pult mit Lüftermessung → kein Temperaturanstieg-Alarm");

    const bool passed = printer.verdict();
    NetHealth::portDownDelay = portDownDelay;
    return passed;
}

}  // namespace qv
