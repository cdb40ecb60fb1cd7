// The checks of one SNMP reading: fans that stopped or run slowly, the hardware text of the
// configured device, the hand-over of switch readings to the health engine and the UPS problems.
#include "NetCore/snmpdevices/UPSReader.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "core/foundation/AppLocale.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace qv {

namespace {

std::string wholeNumberText(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

std::set<std::string> hardwareParts(const std::string& text) {
    std::set<std::string> parts;
    const std::string separator = " · ";
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.insert(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return parts;
}

std::string upsNumericDate(Clock::WallTime date) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, AppLocale::current()));
    if (!format) return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(toSeconds(date.time_since_epoch()) * 1000.0), text);
    std::string result;
    return text.toUTF8String(result);
}

std::string_view upsBatteryWord(UPSStatus::Battery battery) {
    switch (battery) {
        case UPSStatus::Battery::normal: return "normal";
        case UPSStatus::Battery::low: return "schwach";
        case UPSStatus::Battery::depleted: return "leer";
        case UPSStatus::Battery::fault: return "Fehler / tauschen";
        case UPSStatus::Battery::unknown: break;
    }
    return "unbekannt";
}

}  // namespace

std::vector<SwitchStatus::Component> NetworkMonitor::checkFans(const std::string& key,
                                                               std::vector<SwitchStatus::Component> fans) {
    if (std::none_of(fans.begin(), fans.end(), [](const auto& fan) { return fan.rpm.has_value(); })) return fans;
    std::set<std::string> seen;
    if (const auto stored = config_.fansSeen.find(key); stored != config_.fansSeen.end())
        seen.insert(stored->second.begin(), stored->second.end());
    const auto before = seen.size();
    std::vector<SwitchStatus::Component> result;
    for (auto fan : fans) {
        if (!fan.rpm) {
            result.push_back(std::move(fan));
            continue;
        }
        if (*fan.rpm > 0) seen.insert(fan.name);
        // Never seen spinning: a fan position the device reports but that holds no fan.
        if (!seen.count(fan.name)) continue;
        if (*fan.rpm == 0) {
            fan.ok = false;
            fan.state = "steht (0 U/min)";
        } else if (*fan.rpm < config_.fanMinRPM) {
            fan.ok = false;
            fan.state = wholeNumberText(*fan.rpm) + " U/min – unter " + wholeNumberText(config_.fanMinRPM);
        }
        result.push_back(std::move(fan));
    }
    if (seen.size() > before) {
        config_.fansSeen[key] = std::vector<std::string>(seen.begin(), seen.end());
        announceChange();
        save();
    }
    return result;
}

void NetworkMonitor::noteHardware(const NetDevice& device, const SwitchStatus& status) {
    const auto position = std::find_if(config_.devices.begin(), config_.devices.end(),
                                       [&](const NetDevice& d) { return d.id == device.id; });
    if (position == config_.devices.end()) return;
    NetDevice copy = *position;
    if (!status.maModel.empty()) copy.hardwareModel = status.maModel;
    std::optional<std::pair<NetEvent::Level, std::string>> event;
    const std::string summary = status.hardwareSummary();
    if (!summary.empty()) {
        const std::string text = status.serial.empty() ? summary : "S/N " + status.serial + " · " + summary;
        if (copy.hardware.empty()) {
            copy.hardware = text;
            event = {NetEvent::Level::info, copy.name + ": Hardware erkannt – " + text};
        } else if (copy.hardware != text) {
            const auto now = hardwareParts(text);
            const auto current = hardwareParts(copy.hardware);
            if (!std::includes(current.begin(), current.end(), now.begin(), now.end())) {
                const bool richer = std::includes(now.begin(), now.end(), current.begin(), current.end());
                if (!richer)
                    event = {NetEvent::Level::warning,
                             copy.name + ": Hardware geändert – vorher " + copy.hardware + ", jetzt " + text};
                copy.hardware = text;
            }
        }
    }
    if (copy == *position) return;
    *position = std::move(copy);
    announceChange();
    save();
    if (event) log(event->first, event->second, "SNMP");
}

void NetworkMonitor::checkSwitch(const NetDevice& device, const SwitchStatus& status, const DeviceState::RateMap& rates) {
    const auto& handoff = HealthHandoff::shared();
    if (handoff.attach) handoff.attach(*this);
    if (!handoff.observeSwitch) return;
    std::optional<SwitchStatus> previous;
    if (const auto state = states_.find(device.id); state != states_.end()) previous = state->second.snmp;
    handoff.observeSwitch(device, status, previous, rates);
}

void NetworkMonitor::checkUPS(const NetDevice& device, const UPSStatus& status, const std::optional<UPSStatus>&) {
    const auto& handoff = HealthHandoff::shared();
    if (!handoff.raise) return;
    if (handoff.attach) handoff.attach(*this);
    // Keyed by the device id: a renamed UPS keeps its problems, and two UPS units of the same
    // name do not share them.
    const ProblemDevice owner{device.id, device.name, device.monitored};
    const auto runtime = status.runtimeMinutes;
    const double load = status.maxLoad().value_or(0);
    const double temperature = status.batteryTemperature.value_or(0);
    std::vector<std::string> alarms;
    for (const auto& alarm : status.alarms)
        if (!UPSReader::coveredAlarms().count(alarm)) alarms.push_back(alarm);
    const bool replaceDue = status.batteryReplaceDue && *status.batteryReplaceDue < clock().now();

    struct Condition {
        const char* name;
        bool active;
        NetSeverity severity;
        std::function<std::string()> text;
        const char* cleared;
    };
    using Battery = UPSStatus::Battery;
    const Condition conditions[] = {
        {"battery", status.source == UPSStatus::Source::battery, NetSeverity::disaster,
         [runtime] {
             return std::string("USV läuft auf Batterie") +
                    (runtime ? " – Restlaufzeit " + wholeNumberText(*runtime) + " min" : "");
         },
         "wieder im Netzbetrieb"},
        {"low", status.battery == Battery::low || status.battery == Battery::depleted, NetSeverity::high,
         [b = status.battery] { return "Batterie " + std::string(upsBatteryWord(b)); }, "Batterie wieder normal"},
        {"fault", status.battery == Battery::fault, NetSeverity::high,
         [] { return std::string("Batterie meldet Fehler – Tausch prüfen"); }, "Batteriefehler behoben"},
        {"runtime", runtime && *runtime < config_.upsRuntimeLimit, NetSeverity::high,
         [runtime] { return "Restlaufzeit nur noch " + wholeNumberText(runtime.value_or(0)) + " min"; },
         "Restlaufzeit wieder ausreichend"},
        {"load", load >= config_.upsLoadLimit, NetSeverity::average,
         [load] { return "Auslastung " + wholeNumberText(load) + " %"; }, "Auslastung wieder normal"},
        {"bypass", status.source == UPSStatus::Source::bypass, NetSeverity::high,
         [] { return std::string("USV im Bypass – Last ungeschützt"); }, "Bypass beendet"},
        {"temp", temperature >= 40, NetSeverity::warning,
         [temperature] { return "Batterietemperatur " + wholeNumberText(temperature) + " °C"; },
         "Batterietemperatur normal"},
        {"alarm", !alarms.empty(), NetSeverity::high,
         [alarms] {
             std::string text = "USV meldet: ";
             for (std::size_t i = 0; i < alarms.size(); ++i) text += (i ? ", " : "") + alarms[i];
             return text;
         },
         "USV-Alarme behoben"},
        {"selftest", status.selfTest == UPSStatus::SelfTest::failed, NetSeverity::average,
         [] { return std::string("Selbsttest der USV fehlgeschlagen – Akku prüfen"); }, "Selbsttest wieder bestanden"},
        {"replace", replaceDue, NetSeverity::warning,
         [due = status.batteryReplaceDue] { return "Akkutausch fällig seit " + upsNumericDate(due.value_or(Clock::WallTime{})); },
         "Akku getauscht"},
    };
    for (const auto& condition : conditions) {
        auto call = ProblemCall::forDevice("ups/" + device.id + "/" + condition.name, owner, condition.active,
                                           condition.severity, 0, 0);
        call.name = device.name;
        call.text = condition.text;
        call.cleared = condition.cleared;
        handoff.raise(call);
    }
}

}  // namespace qv
