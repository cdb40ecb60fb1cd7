#pragma once
// Problems of one SNMP poll of a computer or console: a data file system that became read-only,
// drives no longer reported, a drive in warning or failed state, a nearly full partition, a clock
// more than a day off, and a slow system query. Each function gives the one call for its key.
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

class HostProblems {
public:
    HostProblems() = delete;

    // The severity of drive failures: disaster on a console, high on every other device.
    static NetSeverity driveSeverity(bool isConsole);

    // "host/ro/" + id; `readOnlyMounts` the mount points of the read-only file systems, in order.
    static ProblemCall readOnly(const ProblemDevice& device, std::vector<std::string> readOnlyMounts,
                                bool isConsole);
    // "host/disk/" + id; active while drives vanished and the host reports file systems.
    static ProblemCall vanishedDisks(const ProblemDevice& device, std::vector<std::string> vanished,
                                     bool reportsFileSystems, bool isConsole);
    // "host/diskstate/" + id + "/" + drive; status 3 is a warning, 5 a failed drive.
    static ProblemCall diskState(const ProblemDevice& device, const std::string& driveShortName,
                                 std::optional<int> status, bool isConsole);
    // "host/full/" + id + "/" + mount; from 90 % on, high from 97 %.
    static ProblemCall partitionFull(const ProblemDevice& device, const std::string& mount, double usedPercent);
    // "host/clock/" + id; only when the host reports a clock offset (seconds).
    static ProblemCall clock(const ProblemDevice& device, double clockOffset, bool isMAProduct);
    // "host/slow/" + id; the system query's response time in seconds.
    static ProblemCall slowQuery(const ProblemDevice& device, double responseTime);
};

}  // namespace qv
