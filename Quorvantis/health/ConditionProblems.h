#pragma once
// Conditions that are simply present or absent, raised and cleared at once with severity high and
// no device: PTP grandmasters, missing IGMP queriers, address conflicts, and the offline and alarm
// conditions of the networked power distribution boards. Each function gives the one call for its key.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/network/ProblemCall.h"

namespace qv {

// A monitoring state of a power distribution board's channel, breaker or supply input.
// The state of a monitored quantity of a power board, as the board reports it.
using BoardStatus = Tovrelindax::Status;

class ConditionProblems {
public:
    ConditionProblems() = delete;

    // The fixed form: severity high, no device, no delay, no recovery, no start.
    static ProblemCall condition(const std::string& key, bool active, std::optional<std::string> name,
                                 std::function<std::string()> text, const std::string& cleared,
                                 std::optional<std::string> source = {});

    // "ptp/v<version>/<domain>/grandmaster": active with more than one grandmaster.
    static ProblemCall ptpGrandmaster(int version, int domain, const std::string& label,
                                      std::vector<std::string> grandmasters);

    // The querier time-out in seconds: the setting when it is a finite number above 0, else 260.
    static double igmpTimeout(std::optional<double> setting);
    // "igmp/" + adapter.
    static ProblemCall igmpQuerier(const std::string& interface, const std::string& displayName, bool active,
                                   double timeoutSeconds);
    // "ipconflict/" + ip + "|" + segment.
    static ProblemCall ipConflict(const std::string& ip, const std::string& segment, const std::string& label,
                                  bool active, std::vector<std::string> macs);

    // The word of a board status: "nicht überwacht", "normal", "unter Minimum", ...
    static std::string statusText(BoardStatus status);
    // Whether a board status is a problem: below or above its range, overload or critical (an invalid
    // reading is not).
    static bool isProblem(BoardStatus status);
    // "Verteiler 1 K3", with „name“ when the channel has a name of its own.
    static std::string channelLabel(const std::string& boardName, long number, const std::string& channelName);

    // "strom/" + MAC + "/offline".
    static ProblemCall boardOffline(const std::string& mac, const std::string& displayName, bool active);
    // "strom/" + MAC + "/trip" + channel; `previousAmps` the channel's current in the data before.
    static ProblemCall breakerTripped(const std::string& mac, long channel, const std::string& channelLabel,
                                      bool active, std::optional<double> previousAmps);
    // "strom/" + MAC + "/over" + channel.
    static ProblemCall channelCurrent(const std::string& mac, long channel, const std::string& channelLabel,
                                      BoardStatus status, std::optional<double> amps, std::optional<double> maxAmps);
    // "strom/" + MAC + "/rcd" + channel; `amps` the residual current in amperes.
    static ProblemCall residualCurrent(const std::string& mac, long channel, const std::string& channelLabel,
                                       BoardStatus status, std::optional<double> amps);
    // "strom/" + MAC + "/brk" + key: the entry label is its name, else its key.
    static ProblemCall breaker(const std::string& mac, const std::string& displayName, const std::string& key,
                               const std::string& name, BoardStatus status);
    // "strom/" + MAC + "/in" + key.
    static ProblemCall supplyInput(const std::string& mac, const std::string& displayName, const std::string& key,
                                   const std::string& name, BoardStatus status, std::optional<double> value);
};

}  // namespace qv
