#include "Quorvantis/selftests/ReaderAdapterChecks.h"

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "NetCore/wireless/ShureControl.h"
#include "Quorvantis/meters/PollLoop.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <ctime>

namespace qv {
namespace {

constexpr const char* readerReceiverReply =
    "< REP DEVICE_ID {Rack 1      } >< REP 1 CHAN_NAME {Lead Vox} >< REP 1 BATT_BARS 001 >"
    "< REP 1 FREQUENCY 578350 >< REP 2 BATT_BARS 255 >< REP 2 TX_TYPE UNKNOWN >";

constexpr const char* readerIfconfigSample =
    "en5: flags=8863<UP> mtu 1500\n"
    "\tstatus: active\n"
    "vlan0: flags=8843<UP> mtu 1500\n"
    "\tvlan: 20 parent interface: en5\n"
    "\tinet 10.20.0.5 netmask 0xffff0000\n"
    "\tstatus: active\n"
    "vlan1: flags=8842<> mtu 1500\n"
    "\tvlan: 30 parent interface: <none>\n";

constexpr const char* readerNetworksetupSample =
    "VLAN User Defined Name: Strom\n"
    "Parent Device: en5\n"
    "Device (\"Hardware\" Port): vlan0\n"
    "Tag: 20\n"
    "\n"
    "VLAN User Defined Name: VLAN 30\n"
    "Parent Device: en6\n"
    "Device (\"Hardware\" Port): vlan1\n"
    "Tag: 30\n";

NetInterface readerAdapter(const char* name, std::uint32_t index, const char* address, const char* netmask,
                           const char* displayName, std::optional<int> tag, const char* parent) {
    return NetInterface(name, index, address, netmask, "", false, displayName, "", tag, parent);
}

bool readerReplyParsed() {
    const auto status = ShureControl::parse(readerReceiverReply);
    if (status.deviceName() != std::optional<std::string>("Rack 1") || status.channels.size() != 2) return false;
    const auto& first = status.channels[0];
    const auto& second = status.channels[1];
    return first.name() == "Lead Vox" && first.batteryBars() == std::optional<int>(1) &&
           first.frequencyMHz() == std::optional<double>(578350.0 / 1000.0) && !second.batteryBars() &&
           !second.transmitter();
}

bool readerAlarmTexts() {
    if (UPSReader::alarmText("1.3.6.1.2.1.33.1.6.3.1") != "Akku defekt – tauschen") return false;
    if (UPSReader::alarmText(".1.3.6.1.2.1.33.1.6.3.16") != "Lüfter defekt") return false;
    if (!UPSReader::alarmText("1.3.6.1.4.1.2254.9").starts_with("Herstelleralarm")) return false;
    return UPSReader::coveredAlarms().contains("Batteriebetrieb");
}

bool readerBatteryDate() {
    const auto day = UPSReader::day(std::string("20221119"));
    if (!day) return false;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*day);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const bool sameDay = parts.tm_year + 1900 == 2022 && parts.tm_mon + 1 == 11 && parts.tm_mday == 19;
    return sameDay && !UPSReader::day(std::string()) && !UPSReader::day(std::string("2022"));
}

}  // namespace

void ReaderAdapterChecks::run(const Check& check) {
    check(readerReplyParsed(), "Shure: Antwort zerlegen");

    const auto vlans = NetInterface::parseIfconfigVLANs(readerIfconfigSample);
    const auto vlan0 = vlans.find("vlan0");
    const auto vlan1 = vlans.find("vlan1");
    check(vlans.size() == 2 && vlan0 != vlans.end() && vlan0->second.tag == 20 && vlan0->second.parent == "en5" &&
              vlan1 != vlans.end() && vlan1->second.tag == 30 && vlan1->second.parent.empty(),
          "ifconfig: VLAN-Tag und Träger");

    const std::map<std::string, std::string> names{{"vlan0", "Strom"}, {"vlan1", "VLAN 30"}};
    check(NetInterface::parseVLANNames(readerNetworksetupSample) == names, "networksetup: VLAN-Namen");

    // The display-name checks build on what the ifconfig parser found; a missing record fails only them.
    if (vlan0 != vlans.end()) {
        auto own = vlan0->second;
        own.userName = "Strom";
        check(own.displayName("USB LAN (en5)") == "Strom · VLAN 20 · USB LAN (en5)", "Anzeigename mit eigenem Namen");
    } else {
        check(false, "Anzeigename mit eigenem Namen");
    }
    if (vlan1 != vlans.end()) {
        auto plain = vlan1->second;
        plain.userName = "VLAN 30";
        const auto shown = plain.displayName("");
        check(shown == "VLAN 30 · ohne Träger-Adapter", "Anzeigename ohne eigenen Namen: " + shown);
    } else {
        check(false, "Anzeigename ohne eigenen Namen: ");
    }

    const auto a = readerAdapter("en5", 5, "10.20.0.1", "255.255.0.0", "USB LAN", std::nullopt, "");
    const auto b = readerAdapter("vlan0", 9, "10.20.0.5", "255.255.0.0", "Strom · VLAN 20 · USB LAN", 20, "en5");
    const auto c = readerAdapter("en6", 6, "2.0.0.10", "255.0.0.0", "Licht", std::nullopt, "");
    const auto d = readerAdapter("vlan1", 10, "10.20.0.6", "255.255.0.0", "VLAN 30", 30, "en5");
    const auto e = readerAdapter("en7", 7, "2.0.0.11", "255.0.0.0", "Licht 2", std::nullopt, "");
    check(NetworkMonitor::overlapping({a, b, d}).empty(),
          "gleiches Subnetz in verschiedenen VLANs (auch neben dem Träger): keine Warnung");
    const auto pairs = NetworkMonitor::overlapping({c, e, b});
    check(pairs.size() == 1 &&
              NetworkMonitor::overlapText(pairs[0].first, pairs[0].second).find("Licht 2") != std::string::npos,
          "zwei ungetaggte Adapter im selben Subnetz erkannt");
    check(NetworkMonitor::overlapping({c, b}).empty(), "getrennte Subnetze: keine Warnung");

    check(readerAlarmTexts(), "USV-Alarme im Klartext");
    check(readerBatteryDate(), "USV: Datum des Akkutauschs (JJJJMMTT)");

    constexpr double defaultInterval = 1.0;
    check(PollLoop::backoff(1, defaultInterval) == 2 && PollLoop::backoff(2, defaultInterval) == 4 &&
              PollLoop::backoff(3, defaultInterval) == 5,
          "Modbus: Pause nach Fehlern 2 → 4 → 5 s");
}

}  // namespace qv
