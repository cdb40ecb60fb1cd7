#include "Quorvantis/health/HostProblems.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {

NetSeverity HostProblems::driveSeverity(bool isConsole) {
    return isConsole ? NetSeverity::disaster : NetSeverity::high;
}

ProblemCall HostProblems::readOnly(const ProblemDevice& device, std::vector<std::string> readOnlyMounts,
                                   bool isConsole) {
    auto call = ProblemCall::forDevice("host/ro/" + device.id, device, !readOnlyMounts.empty(), driveSeverity(isConsole), 0, 120);
    call.text = [mounts = std::move(readOnlyMounts)] {
        const std::vector<std::string> shown(mounts.begin(), mounts.begin() + std::min<std::size_t>(3, mounts.size()));
        return "Dateisystem nur noch lesbar (" + ProblemNumbers::join(shown, ", ") + (mounts.size() > 3 ? " \u2026" : "") +
               ") \u2013 Platte/SSD meldet Fehler, Showfile lässt sich nicht speichern";
    };
    return call;
}

ProblemCall HostProblems::vanishedDisks(const ProblemDevice& device, std::vector<std::string> vanished,
                                        bool reportsFileSystems, bool isConsole) {
    auto call = ProblemCall::forDevice("host/disk/" + device.id, device, !vanished.empty() && reportsFileSystems,
                         driveSeverity(isConsole), 0, 120);
    call.text = [names = std::move(vanished)]() mutable {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return "Laufwerk " + ProblemNumbers::join(names, ", ") + " wird nicht mehr gemeldet \u2013 Platte/SSD ausgefallen?";
    };
    return call;
}

ProblemCall HostProblems::diskState(const ProblemDevice& device, const std::string& driveShortName,
                                    std::optional<int> status, bool isConsole) {
    const bool failed = status == 5;
    auto call = ProblemCall::forDevice("host/diskstate/" + device.id + "/" + driveShortName, device, failed || status == 3,
                         failed ? driveSeverity(isConsole) : NetSeverity::warning, 0, 120);
    call.text = [driveShortName, failed] {
        return "Laufwerk " + driveShortName + ": " + (failed ? "ausgefallen" : "Warnung");
    };
    return call;
}

ProblemCall HostProblems::partitionFull(const ProblemDevice& device, const std::string& mount, double usedPercent) {
    auto call = ProblemCall::forDevice("host/full/" + device.id + "/" + mount, device, usedPercent >= 90,
                         usedPercent >= 97 ? NetSeverity::high : NetSeverity::warning, 60, 60);
    call.text = [mount, usedPercent] {
        return "Partition " + mount + " zu " + ProblemNumbers::fixed(usedPercent, 0) + " % belegt";
    };
    return call;
}

ProblemCall HostProblems::clock(const ProblemDevice& device, double clockOffset, bool isMAProduct) {
    auto call = ProblemCall::forDevice("host/clock/" + device.id, device, std::fabs(clockOffset) > 86400 && !isMAProduct,
                         NetSeverity::warning, 60, 0);
    call.text = [clockOffset] {
        const auto days = ProblemNumbers::whole(std::fabs(clockOffset) / 86400);
        return "Uhr des Geräts weicht " + days + (days == "1" ? " Tag" : " Tage") +
               " ab \u2013 Uhrzeit stellen, Pufferbatterie prüfen";
    };
    return call;
}

ProblemCall HostProblems::slowQuery(const ProblemDevice& device, double responseTime) {
    auto call = ProblemCall::forDevice("host/slow/" + device.id, device, responseTime > 4.0, NetSeverity::warning, 150, 120);
    call.text = [responseTime] {
        return "antwortet sehr langsam (Systemabfrage " + ProblemNumbers::fixed(responseTime, 1) +
               " s) \u2013 hängende Platte oder Überlast?";
    };
    return call;
}

}  // namespace qv
