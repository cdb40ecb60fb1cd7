#pragma once
// Problems of the blackbox archive, the watch of the show network's services (DHCP, time servers,
// console clocks, show-file backup folders) and the evaluation of lighting nodes. Each function
// gives the one call for its key; a service key that an evaluation no longer raises gets one
// serviceCleared() call.
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

// Why the blackbox archive could not write a backup.
enum class BlackboxFailure { folderNotCreated, notAFolder, diskFull, writeFailed, noFreeName };

// A console whose clock the service watch compared: its name, its offset in seconds and the offset
// as shown ("+75 s").
struct ConsoleClock {
    std::string name;
    double offset = 0;
    std::string offsetText;
};

// What the service watch knows of one watched backup folder.
struct BackupFolderState {
    std::string path;
    bool reachable = true;
    std::optional<std::string> newestName;          // the newest show file, none when there is none
    std::optional<double> newestAge;                // its age in seconds
    std::optional<std::string> newestDamagedTitle;  // set when its check found an error (the first error's title)
};

class ServiceProblems {
public:
    ServiceProblems() = delete;

    // The text of a blackbox failure; `description` is the system's error text for writeFailed.
    static std::string blackboxFailureText(BlackboxFailure failure, const std::string& description = {});
    // "blackbox/sicherung": the archive's current failure text, or none once a backup succeeded.
    static ProblemCall blackboxBackup(const std::optional<std::string>& failureText);

    // "dhcp/multi/" + adapter: several DHCP servers answer on one adapter.
    static ProblemCall dhcpServers(const std::string& interface, std::vector<std::string> serverIPs);
    // "dhcp/wait/" + MAC: a client asks for an address and sees no answer.
    static ProblemCall dhcpWaiting(const std::string& mac, const std::string& hostname, long requests,
                                   std::optional<ProblemDevice> device);
    // "ntp/" + host: a time server queried by this computer does not answer.
    static ProblemCall ntpError(const std::string& host, const std::string& error, std::optional<ProblemDevice> device);
    // "ntp/off/" + host, or none when the offset (seconds) is within `maxOffsetMs`.
    static std::optional<ProblemCall> ntpOffset(const std::string& host, double offset, double maxOffsetMs,
                                                std::optional<ProblemDevice> device);
    // "ntp/spread", or none when the time servers seen lie at most 1 s apart.
    static std::optional<ProblemCall> ntpSpread(double spreadSeconds);
    // "ma/clock", or none when no console is more than `clockMaxOffset` seconds off.
    static std::optional<ProblemCall> consoleClocks(const std::vector<ConsoleClock>& clocks, double clockMaxOffset);
    // "backup/" + path, or none when the folder is fine.
    static std::optional<ProblemCall> backupFolder(const BackupFolderState& folder, double backupMaxAgeMinutes);
    // The one clearing call of a service key that an evaluation no longer raises.
    static ProblemCall serviceCleared(const std::string& key);

    // The port reason of a node: own input errors, those of its switch port, or both.
    static std::optional<std::string> nodePortReason(bool ownErrors, bool switchPortErrors);
    // "FOH 1: kein Signal, Eingangsfehler, an Switch A Port 5"; none for a node without reasons.
    static std::optional<std::string> nodeFindingLine(const std::string& nodeName, std::vector<std::string> reasons,
                                                      const std::optional<std::string>& portText);
    // "site/nodes/" + site id: `oddLines` the finding lines of the site's odd nodes, `nodeCount` its nodes.
    static ProblemCall siteNodes(const std::string& siteID, const std::string& siteName, bool active,
                                 NetSeverity severity, std::vector<std::string> oddLines, long nodeCount,
                                 const std::string& switchText);
    // "node/odd/" + node id: the node's finding (severity and reasons), none when it has none.
    static ProblemCall nodeOdd(const ProblemDevice& node, std::optional<NetSeverity> findingSeverity,
                               std::vector<std::string> reasons);
};

}  // namespace qv
