#include "Quorvantis/selftests/UndeliveredSelfTest.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "core/meters/UndeliveredValues.h"
#include "core/modbus/MeterIdentity.h"
#include "core/profiles/DeviceProfiles.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

using UndeliveredTime = Clock::WallTime;

// Every time of the suite counts from T = 1,800,000,000 s after 1970.
UndeliveredTime undeliveredAt(double seconds) {
    return UndeliveredTime{} + std::chrono::duration_cast<Clock::Duration>(
                                   std::chrono::duration<double>(1'800'000'000.0 + seconds));
}

const std::set<int> undeliveredAll(UndeliveredValues::candidates.begin(), UndeliveredValues::candidates.end());

// Feeds the reading every 5 s from `from` through `to`.
void undeliveredFeed(UndeliveredValues& values, const MeterValues& reading, int from, int to) {
    for (int t = from; t <= to; t += 5) values.update(reading, undeliveredAt(t));
}

void undeliveredApply(DeviceMonitor& monitor, const MeterValues& reading, int from, int to) {
    for (int t = from; t <= to; t += 5) monitor.applyValues(reading, undeliveredAt(t), 0);
}

void undeliveredDetection(const UndeliveredSelfTest::Report& report) {
    using S = UndeliveredSelfTest;
    UndeliveredValues values;
    undeliveredFeed(values, S::usb(20, 15, 0, 0), 0, 590);
    report(values.missing.empty(), "Nicht geliefert: nach 9:50 min unter Last noch nichts erkannt");
    undeliveredFeed(values, S::usb(20, 15, 0, 0), 595, 610);
    report(values.missing == undeliveredAll,
           "Nicht geliefert: nach 10 min exakt 0 unter Last I4 und alle sechs Crest-Faktoren erkannt");
    const auto filtered = values.filtered(S::usb(20, 15, 0, 0));
    report(!filtered.contains(11631) && !filtered.contains(10085) && filtered.contains(19012) &&
               filtered.at(19012) == 20 && filtered.contains(10873) && filtered.at(10873) == 0,
           "Nicht geliefert: aus den Werten genommen, Phasenströme und Differenzstrom (0 ist normal) bleiben");
    values.update(S::usb(20, 15, 1.41, 0), undeliveredAt(700));
    report(values.missing == std::set<int>{10085}, "Nicht geliefert: sobald ein Wert ≠ 0 kommt, gilt er sofort wieder");
    undeliveredFeed(values, S::usb(20, 15, 0, 0), 705, 1905);
    report(values.missing == std::set<int>{10085},
           "Nicht geliefert: einmal ≠ 0 geliefert → bis zum nächsten Verbindungsbeginn nie mehr als fehlend");
    values = UndeliveredValues{};
    report(values.missing.empty() && values.delivered.empty(), "Nicht geliefert: Verbindungsbeginn setzt alles zurück");

    values = UndeliveredValues{};
    undeliveredFeed(values, S::usb(0.8, 0.4, 0, 0), 0, 1800);
    report(values.missing.empty(), "Nicht geliefert: ohne Last (0,8 A) wird auch nach 30 min nichts erkannt");
    values = UndeliveredValues{};
    undeliveredFeed(values, S::usb(20, 0.5, 1.4, 0), 0, 1800);
    report(values.missing.empty(),
           "Nicht geliefert: I4 = 0 bei rechnerisch kaum N-Strom (0,5 A) ist plausibel → bleibt");
    values = UndeliveredValues{};
    undeliveredFeed(values, S::usb(20, 15, 1.5, 19.4), 0, 1800);
    report(values.missing.empty() && values.delivered == undeliveredAll,
           "Nicht geliefert: Netzwerk-UMG mit I4 19,4 A und Crest 1,5 – nichts versteckt");
    values = UndeliveredValues{};
    for (int t : {0, 300, 600, 900, 1200}) values.update(S::usb(20, 15, 0, 0), undeliveredAt(t));
    report(values.missing.empty(),
           "Nicht geliefert: Lücken (5 min ohne Antwort) zählen nur mit 60 s – erst echte 10 min Messzeit");
    values = UndeliveredValues{};
    auto weakL3 = S::usb(20, 15, 0, 0);
    weakL3[19016] = 0.2;
    undeliveredFeed(values, weakL3, 0, 700);
    auto allButL3 = undeliveredAll;
    allButL3.erase(11641);
    report(values.missing == allButL3, "Nicht geliefert: Crest I nur für Phasen mit Strom > 1 A");
}

void undeliveredTypePlate(const UndeliveredSelfTest::Report& report) {
    using Words = std::vector<std::uint16_t>;
    const auto serial = MeterIdentity::decodeSerial(Words{0x0001, 0xE240});
    const bool serials = serial == std::int64_t{0x0001E240} && !MeterIdentity::decodeSerial(Words{0x0000, 0x0000}) &&
                         !MeterIdentity::decodeSerial(Words{0x4366, 0x0000}) &&
                         !MeterIdentity::decodeSerial(Words{0xFFFF, 0xFFFF});
    const bool releases = MeterIdentity::decodeRelease(Words{105}) == std::int64_t{105} &&
                          !MeterIdentity::decodeRelease(Words{0}) && !MeterIdentity::decodeRelease(Words{0xFFFF});
    report(serials && releases,
           "Typenschild: Seriennummer (long) und Software-Release (short) dekodiert, 0/Float/negativ verworfen");

    const auto usbHint = DeviceMonitor::modelHint(DeviceProfiles::usbBridgeID);
    report(usbHint && usbHint->find("96RM") != std::string::npos &&
               usbHint == DeviceMonitor::modelHint(DeviceProfiles::korvennaVerteilerID) &&
               !DeviceMonitor::modelHint(DeviceProfiles::janitzaID),
           "Typenschild: USB-Brücke/Korvenna-Verteiler → UMG 96RM (USB), Netzwerk-UMG ohne Vermutung");

    const MeterIdentity usbPlate{serial, 105, usbHint};
    const MeterIdentity networkPlate{7012345, std::nullopt, std::nullopt};
    report(usbPlate.text("Janitza") == "Janitza UMG 96RM (USB, vermutl. -P/-CBM) · Seriennr. " +
                                           std::to_string(serial.value_or(0)) + " · Software-Release 105" &&
               networkPlate.text("Janitza") == "Janitza UMG · Seriennr. 7012345",
           "Typenschild: Anzeige „Janitza UMG … · Seriennr. … · Software-Release …“");
}

Device undeliveredTestMeter() {
    Device d;  // fresh id
    d.name = "DC 2 UV 2";
    d.kind = ConnectionKind::tcp;
    d.host = "192.168.1.100";
    d.port = 502;
    d.unitID = 1;
    d.pollInterval = 1.0;
    d.timeout = 1.5;
    d.baudRate = 115200;
    d.parity = SerialParity::none;
    d.stopBits = 2;
    d.profileID = std::string(DeviceProfiles::janitzaID);
    d.autoConnect = false;
    return d;
}

AlarmRule undeliveredCrestRule() {
    AlarmRule rule;  // fresh id, enabled
    rule.address = 11637;
    rule.condition = AlarmCondition::below;
    rule.threshold = 1.2;
    rule.hysteresis = 0;
    rule.delay = 86400;
    rule.severity = AlarmSeverity::alarm;
    rule.notify = false;
    rule.sound = false;
    rule.note = "";
    rule.displayScale = 1;
    return rule;
}

bool undeliveredHistoryHolds(const DeviceMonitor& monitor, int address) {
    return monitor.history().count(address) && !monitor.history().at(address).empty();
}

// The web card: the first "I L1" row with a "missing" entry, and whether "I4 gemessen" has one.
void undeliveredWebCard(const DeviceMonitor& monitor, const UndeliveredSelfTest::Report& report) {
    const auto card = WebAPI::deviceDetail(monitor);
    std::optional<nlohmann::ordered_json> currentL1;
    bool i4Missing = false;
    for (const auto& group : card.value("groups", nlohmann::ordered_json::array()))
        for (const auto& row : group.value("rows", nlohmann::ordered_json::array())) {
            if (!row.contains("missing")) continue;
            const auto label = row.value("label", std::string());
            if (label == "I L1" && !currentL1) currentL1 = row;
            if (label == "I4 gemessen") i4Missing = true;
        }
    report(currentL1 && currentL1->at("missing") == std::string(UndeliveredValues::label) &&
               currentL1->contains("value") && currentL1->at("value").is_null() && i4Missing,
           "Web: Gerätekarte zeigt „vom Messgerät nicht geliefert“ statt 0");
}

void undeliveredMonitor(const UndeliveredSelfTest::Report& report, const Device& meter, const AlarmRule& rule) {
    using S = UndeliveredSelfTest;
    const auto monitor = DeviceMonitor::make(meter);
    monitor->alarms().upsert(rule);

    undeliveredApply(*monitor, S::usb(20, 15, 0, 0), 0, 300);
    const auto state = monitor->alarms().states().find(rule.id);
    report(monitor->values().contains(11637) && monitor->values().at(11637) == 0 && monitor->notDelivered().empty() &&
               state != monitor->alarms().states().end() && state->second.pendingSince,
           "Monitor: in den ersten Minuten noch als 0 da, Grenzwert steht an");

    undeliveredApply(*monitor, S::usb(20, 15, 0, 0), 305, 620);
    report(monitor->notDelivered() == undeliveredAll && !monitor->values().contains(11637) &&
               !monitor->values().contains(10085) && monitor->values().contains(19012) &&
               monitor->values().at(19012) == 20,
           "Monitor: nach 10 min I4 und Crest-Faktoren aus den Werten, Phasenströme bleiben");
    report(!monitor->minValues().contains(11637) && !monitor->maxValues().contains(11637) &&
               !undeliveredHistoryHolds(*monitor, 11637) && undeliveredHistoryHolds(*monitor, 19012),
           "Monitor: Min/Max und Verlauf der nicht gelieferten Kanäle verworfen");
    report(!monitor->alarms().states().contains(rule.id) && monitor->alarms().events().empty(),
           "Monitor: Grenzwert auf nicht gelieferten Wert verworfen, ohne Ereignis");
    undeliveredWebCard(*monitor, report);

    const auto remote = monitor->remoteState();
    const std::vector<int> ascending(undeliveredAll.begin(), undeliveredAll.end());
    report(remote.notDelivered == ascending && !remote.values.contains(11631),
           "Server → Client: nicht gelieferte Kanäle übertragen");
    const auto client = DeviceMonitor::make(meter);
    client->applyRemote(remote);
    report(client->notDelivered() == undeliveredAll, "Client: übernimmt „nicht geliefert“ vom Server");
    auto older = remote;
    older.notDelivered.reset();
    client->applyRemote(older);
    report(client->notDelivered().empty(), "Client: älterer Server ohne Angabe → nichts versteckt");

    undeliveredApply(*monitor, S::usb(20, 15, 1.43, 0), 630, 630);
    report(monitor->values().contains(11637) && monitor->values().at(11637) == 1.43 &&
               monitor->notDelivered() == std::set<int>{10085},
           "Monitor: Crest-Faktor kommt wieder → sofort angezeigt, I4 bleibt aus");
}

}  // namespace

MeterValues UndeliveredSelfTest::usb(double load, double neutral, double crest, double i4) {
    MeterValues values = {{19000, 230},         {19002, 231},        {19004, 229},
                          {19012, load},        {19014, load * 0.6}, {19016, load * 0.3},
                          {19018, neutral},     {19026, load * 230 * 1.9},
                          {10085, i4},          {10873, 0},          {10875, 0}};
    for (int address : UndeliveredValues::crestU) values[address] = crest;
    for (int address : UndeliveredValues::crestI) values[address] = crest;
    return values;
}

void UndeliveredSelfTest::run(const Report& report) {
    undeliveredDetection(report);
    undeliveredTypePlate(report);
    const Device meter = undeliveredTestMeter();
    undeliveredMonitor(report, meter, undeliveredCrestRule());
    for (const char* prefix : {"alarms.", "alarmlog."}) UserDefaults::standard().remove(prefix + meter.id);
}

}  // namespace qv
