#include "Quorvantis/health/ServiceProblems.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

// Consoles listed in the clock text, then " …".
constexpr std::size_t listedClocks = 6;

ProblemCall serviceCall(std::string key, NetSeverity severity, double delay) {
    ProblemCall call;
    call.key = std::move(key);
    call.active = true;
    call.severity = severity;
    call.delay = delay;
    call.recovery = 30;
    return call;
}

std::string lastComponent(const std::string& path) {
    auto trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::string ServiceProblems::blackboxFailureText(BlackboxFailure failure, const std::string& description) {
    switch (failure) {
        case BlackboxFailure::folderNotCreated: return "Blackbox-Ordner nicht angelegt \u2013 Blackbox schreibt nicht";
        case BlackboxFailure::notAFolder:
            return "Blackbox-Ordner ist kein Ordner (oder ein Verweis) \u2013 Blackbox schreibt nicht";
        case BlackboxFailure::diskFull:
            return "Platte zu voll (höchstens 90 %, mindestens 2 GB frei) \u2013 Sicherung nicht geschrieben";
        case BlackboxFailure::writeFailed: return "Sicherung nicht geschrieben: " + description;
        case BlackboxFailure::noFreeName: return "Kein freier Name für die Sicherung";
    }
    return {};
}

ProblemCall ServiceProblems::blackboxBackup(const std::optional<std::string>& failureText) {
    ProblemCall call;
    call.key = "blackbox/sicherung";
    call.active = failureText.has_value();
    call.name = "Blackbox";
    call.text = [text = failureText.value_or("")] { return text; };
    call.severity = NetSeverity::average;
    return call;
}

ProblemCall ServiceProblems::dhcpServers(const std::string& interface, std::vector<std::string> serverIPs) {
    auto call = serviceCall("dhcp/multi/" + interface, NetSeverity::high, 0);
    call.name = "DHCP";
    call.text = [interface, ips = std::move(serverIPs)]() mutable {
        std::sort(ips.begin(), ips.end());
        return "Mehrere DHCP-Server auf " + interface + ": " + ProblemNumbers::join(ips, ", ") +
               " \u2013 Geräte bekommen unterschiedliche Adressen";
    };
    return call;
}

ProblemCall ServiceProblems::dhcpWaiting(const std::string& mac, const std::string& hostname, long requests,
                                         std::optional<ProblemDevice> device) {
    auto call = serviceCall("dhcp/wait/" + mac, NetSeverity::warning, 0);
    call.device = std::move(device);
    call.name = hostname.empty() ? mac : hostname + " (" + mac + ")";
    call.text = [requests] {
        return "fragt per DHCP nach einer Adresse, keine Antwort gesehen (" + std::to_string(requests) + "× in 2 min)";
    };
    return call;
}

ProblemCall ServiceProblems::ntpError(const std::string& host, const std::string& error,
                                      std::optional<ProblemDevice> device) {
    auto call = serviceCall("ntp/" + host, NetSeverity::average, 60);
    call.device = std::move(device);
    call.name = "Zeitserver " + host;
    call.text = [error] { return "Zeitserver antwortet nicht: " + error; };
    return call;
}

std::optional<ProblemCall> ServiceProblems::ntpOffset(const std::string& host, double offset, double maxOffsetMs,
                                                      std::optional<ProblemDevice> device) {
    if (!(std::fabs(offset) * 1000 > maxOffsetMs)) return std::nullopt;
    auto call = serviceCall("ntp/off/" + host, NetSeverity::warning, 60);
    call.device = std::move(device);
    call.name = "Zeitserver " + host;
    call.text = [offset, maxOffsetMs] {
        return "Uhr dieses Rechners weicht " + ProblemNumbers::fixed(offset * 1000, 0) + " ms vom Zeitserver ab (Grenze " +
               ProblemNumbers::fixed(maxOffsetMs, 0) + " ms)";
    };
    return call;
}

std::optional<ProblemCall> ServiceProblems::ntpSpread(double spreadSeconds) {
    if (!(spreadSeconds > 1.0)) return std::nullopt;
    auto call = serviceCall("ntp/spread", NetSeverity::warning, 60);
    call.name = "Zeitserver";
    call.text = [spreadSeconds] {
        return "Zeitserver im Netz liegen " + ProblemNumbers::fixed(spreadSeconds, 1) +
               " s auseinander \u2013 Geräte laufen mit unterschiedlicher Uhrzeit";
    };
    return call;
}

std::optional<ProblemCall> ServiceProblems::consoleClocks(const std::vector<ConsoleClock>& clocks,
                                                          double clockMaxOffset) {
    std::vector<ConsoleClock> off;
    for (const auto& clock : clocks)
        if (std::fabs(clock.offset) > clockMaxOffset) off.push_back(clock);
    if (off.empty()) return std::nullopt;
    std::stable_sort(off.begin(), off.end(),
                     [](const auto& a, const auto& b) { return std::fabs(a.offset) > std::fabs(b.offset); });
    auto call = serviceCall("ma/clock", NetSeverity::warning, 120);
    call.name = "Uhren der MA-Geräte";
    call.text = [off = std::move(off), total = clocks.size(), clockMaxOffset] {
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < off.size() && i < listedClocks; ++i)
            entries.push_back(off[i].name + " " + off[i].offsetText);
        return std::to_string(off.size()) + " von " + std::to_string(total) + " MA-Geräten weichen über " +
               ProblemNumbers::whole(clockMaxOffset) + " s ab: " + ProblemNumbers::join(entries, ", ") +
               (off.size() > listedClocks ? " \u2026" : "") +
               " \u2013 Zeitserver am Session-Master eintragen (Setup \u2192 Console \u2192 Date & Time \u2192 NTP info)";
    };
    return call;
}

std::optional<ProblemCall> ServiceProblems::backupFolder(const BackupFolderState& folder, double backupMaxAgeMinutes) {
    const auto key = "backup/" + folder.path;
    const auto name = "Sicherung " + lastComponent(folder.path);
    auto make = [&](NetSeverity severity, double delay, std::string text) {
        auto call = serviceCall(key, severity, delay);
        call.name = name;
        call.text = [text = std::move(text)] { return text; };
        return call;
    };
    if (!folder.reachable)
        return make(NetSeverity::average, 30,
                    "Sicherungsordner nicht erreichbar (" + folder.path + ") \u2013 USB-Stick/Laufwerk prüfen");
    if (!folder.newestName) return make(NetSeverity::warning, 30, "kein Showfile im Sicherungsordner");
    if (folder.newestDamagedTitle)
        return make(NetSeverity::high, 0,
                    "neueste Sicherung " + *folder.newestName + " ist beschädigt: " + *folder.newestDamagedTitle);
    if (folder.newestAge && *folder.newestAge > backupMaxAgeMinutes * 60)
        return make(NetSeverity::warning, 0,
                    "letzte Sicherung vor " + ProblemNumbers::whole(*folder.newestAge / 60) + " min (" +
                        *folder.newestName + ") \u2013 Grenze " + ProblemNumbers::whole(backupMaxAgeMinutes) + " min");
    return std::nullopt;
}

ProblemCall ServiceProblems::serviceCleared(const std::string& key) {
    ProblemCall call;
    call.key = key;
    call.active = false;
    call.recovery = 30;
    return call;
}

std::optional<std::string> ServiceProblems::nodePortReason(bool ownErrors, bool switchPortErrors) {
    if (ownErrors && switchPortErrors) return "Eingangsfehler an Node und Switch-Port";
    if (switchPortErrors) return "Eingangsfehler am Switch-Port";
    if (ownErrors) return "Eingangsfehler";
    return std::nullopt;
}

std::optional<std::string> ServiceProblems::nodeFindingLine(const std::string& nodeName,
                                                            std::vector<std::string> reasons,
                                                            const std::optional<std::string>& portText) {
    if (reasons.empty()) return std::nullopt;
    return nodeName + ": " + ProblemNumbers::join(reasons, ", ") + (portText ? ", an " + *portText : "");
}

ProblemCall ServiceProblems::siteNodes(const std::string& siteID, const std::string& siteName, bool active,
                                       NetSeverity severity, std::vector<std::string> oddLines, long nodeCount,
                                       const std::string& switchText) {
    ProblemCall call;
    call.key = "site/nodes/" + siteID;
    call.active = active;
    call.name = siteName;
    call.severity = active ? severity : NetSeverity::info;
    call.recovery = active ? 0 : 1800;
    call.cleared = "Nodes wieder unauffällig";
    call.text = [siteName, lines = std::move(oddLines), nodeCount, switchText] {
        return std::to_string(lines.size()) + " von " + std::to_string(nodeCount) + " Nodes auffällig (" +
               ProblemNumbers::join(lines, "; ") + ") \u2013 Switch-Ports, Patch bzw. Uplink von " + siteName +
               " prüfen" + (switchText.empty() ? "" : "; " + switchText);
    };
    return call;
}

ProblemCall ServiceProblems::nodeOdd(const ProblemDevice& node, std::optional<NetSeverity> findingSeverity,
                                     std::vector<std::string> reasons) {
    ProblemCall call;
    call.key = "node/odd/" + node.id;
    call.active = findingSeverity.has_value();
    call.device = node;
    call.severity = findingSeverity.value_or(NetSeverity::info);
    call.delay = 120;
    call.recovery = findingSeverity ? 0 : 1800;
    call.cleared = "wieder unauffällig";
    call.text = [active = call.active, reasons = std::move(reasons)] {
        if (!active) return std::string();
        return "verhält sich auffällig (" + ProblemNumbers::join(reasons, ", ") + ") \u2013 Neustart prüfen";
    };
    return call;
}

}  // namespace qv
