#include "Quorvantis/network/NetMonitorSettingsRules.h"

#include <cmath>
#include <utility>

#include "Quorvantis/network/NetConfig.h"

namespace qv::NetMonitorSettingsRules {

namespace {

using Kind = NetSettingsRow::Kind;
using Field = NetSettingsField;

// Labels show the value as a whole number; half a second has its own label.
std::vector<NetSettingsChoice> choices(std::initializer_list<double> values, const std::string& unit) {
    std::vector<NetSettingsChoice> out;
    for (double v : values) {
        const std::string number = v < 1 ? std::string("0,5") : std::to_string(static_cast<long long>(v));
        out.push_back({v, number + unit});
    }
    return out;
}

std::vector<NetSettingsChoice> offlineChoices() {
    std::vector<NetSettingsChoice> out;
    for (int n = 1; n <= 3; ++n) out.push_back({double(n), std::to_string(n) + " verpassten Antwort" + (n > 1 ? "en" : "")});
    return out;
}

NetSettingsRow picker(std::string label, Field field, std::vector<NetSettingsChoice> options) {
    return {Kind::picker, std::move(label), field, std::move(options)};
}
NetSettingsRow toggle(std::string label, Field field) { return {Kind::toggle, std::move(label), field, {}}; }
NetSettingsRow note(std::string text) { return {Kind::note, std::move(text), std::nullopt, {}}; }

double* number(NetConfig& config, Field field) {
    switch (field) {
        case Field::pingInterval: return &config.pingInterval;
        case Field::snmpInterval: return &config.snmpInterval;
        case Field::artPollInterval: return &config.artPollInterval;
        case Field::tempLimit: return &config.tempLimit;
        case Field::fanMinRPM: return &config.fanMinRPM;
        default: return nullptr;
    }
}

bool* switchField(NetConfig& config, Field field) {
    switch (field) {
        case Field::snmpAutoLighting: return &config.snmpAutoLighting;
        case Field::snmpAll: return &config.snmpAll;
        case Field::artnetSubscribe: return &config.artnetSubscribe;
        case Field::alarmNewDevices: return &config.alarmNewDevices;
        case Field::notify: return &config.notify;
        case Field::autoStart: return &config.autoStart;
        default: return nullptr;
    }
}

}  // namespace

std::string artnetSubscribeNote(bool client) {
    return std::string("Pulte schicken Art-Net meist per Unicast nur an die Nodes. Eingeschaltet meldet sich ") +
           (client ? "der Server" : "dieser Rechner") +
           " als Visualisierer für alle Node-/Patch-Universen – das Pult sendet dann auch " +
           (client ? "zum Server" : "hierher") +
           " und Sender, Bildrate und Konflikte werden sichtbar. Der Rechner erscheint dabei im Pult als Art-Net-Gerät.";
}

std::vector<NetSettingsRow> rows(bool client) {
    return {
        picker("Ping alle", Field::pingInterval, choices({0.5, 1, 2, 5, 10}, " s")),
        picker("Offline nach", Field::offlineAfter, offlineChoices()),
        note("Live: Ping jede Sekunde, offline nach 2 verpassten Antworten ≈ 2 s. Alle Geräte werden gleichzeitig "
             "angepingt."),
        picker("SNMP alle", Field::snmpInterval, choices({5, 15, 30, 60}, " s")),
        toggle("SNMP automatisch bei Licht- und MA-Geräten", Field::snmpAutoLighting),
        toggle("SNMP bei allen Geräten versuchen", Field::snmpAll),
        note("Ohne Häkchen am einzelnen Gerät. Wer dreimal nicht antwortet, wird nur noch alle 10 Minuten erneut "
             "gefragt – so bremsen Geräte ohne SNMP die Abfrage nicht aus."),
        picker("Art-Net-Abfrage alle", Field::artPollInterval, choices({1, 3, 10, 30}, " s")),
        {Kind::text, "sACN-Universen zusätzlich", Field::sacnUniverses, {}},
        note("Für Pulte ohne Universe Discovery, z. B. „1-32, 100“. Mit Discovery werden Universen automatisch "
             "erkannt."),
        picker("Temperatur-Warnung ab", Field::tempLimit, choices({50, 60, 70, 80}, " °C")),
        note("Gilt für Switche und Gehäuse-/Mainboardfühler (Stufe Hoch 10 °C darüber). In Pulten, PUs und PCs "
             "gelten feste Grenzen: CPU Warnung ab 85 °C, Hoch ab 95 °C (Intel drosselt erst bei 100 °C); SSD "
             "Warnung ab 75 °C, Hoch ab 85 °C."),
        picker("Lüfter-Alarm unter", Field::fanMinRPM, choices({200, 300, 400, 500, 600}, " U/min")),
        note("Gilt für Lüfter mit Drehzahlmessung, z. B. im grandMA3-Pult (normal um 800 U/min). Steht ein Lüfter, "
             "der schon einmal gelaufen ist, gibt es immer einen Alarm."),
        toggle("Als Art-Net-Empfänger anmelden", Field::artnetSubscribe),
        note(artnetSubscribeNote(client)),
        toggle("Neue/unbekannte Geräte als Alarm melden", Field::alarmNewDevices),
        note("Voraussetzung: unter „Adressen“ einmal „Alle als bekannt übernehmen“."),
        toggle("Mitteilungen bei Alarmen", Field::notify),
        toggle("Beim App-Start überwachen", Field::autoStart),
    };
}

double value(const NetConfig& config, NetSettingsField field) {
    if (field == Field::offlineAfter) return config.offlineAfter;
    // Read only: the pointer table serves reading and writing alike.
    const double* v = number(const_cast<NetConfig&>(config), field);
    return v ? *v : 0;
}

NetConfig withValue(NetConfig config, NetSettingsField field, double v) {
    if (field == Field::offlineAfter) {
        config.offlineAfter = static_cast<int>(std::lround(v));
    } else if (double* target = number(config, field)) {
        *target = v;
    }
    return config;
}

bool flag(const NetConfig& config, NetSettingsField field) {
    const bool* v = switchField(const_cast<NetConfig&>(config), field);
    return v && *v;
}

NetConfig withFlag(NetConfig config, NetSettingsField field, bool on) {
    if (bool* target = switchField(config, field)) *target = on;
    return config;
}

NetConfig withSACNUniverses(NetConfig config, std::string text) {
    config.sacnUniverses = std::move(text);
    return config;
}

std::optional<std::size_t> selectedChoice(const NetSettingsRow& row, const NetConfig& config) {
    if (!row.field) return std::nullopt;
    const double stored = value(config, *row.field);
    for (std::size_t i = 0; i < row.choices.size(); ++i)
        if (row.choices[i].value == stored) return i;
    return std::nullopt;
}

NetSettingsSubmit onSACNSubmit(bool client, bool running) {
    if (client) return NetSettingsSubmit::sendRestart;
    return running ? NetSettingsSubmit::restartLocally : NetSettingsSubmit::nothing;
}

}  // namespace qv::NetMonitorSettingsRules
