#include "Quorvantis/health/ConditionProblems.h"

#include <cmath>

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

// A querier is missed after this many seconds unless the setting says otherwise.
constexpr double defaultQuerierTimeout = 260;
// A channel counts as under load before its breaker tripped above this current (amperes).
constexpr double underLoadAmps = 0.3;
// The channel limit shown when the board gives none (amperes).
constexpr double defaultChannelMax = 16;

ProblemCall boardCondition(const std::string& key, bool active, const std::string& name,
                           std::function<std::string()> text, const std::string& cleared) {
    return ConditionProblems::condition(key, active, name, std::move(text), cleared, std::string("Strom"));
}

std::string entryLabel(const std::string& key, const std::string& name) { return name.empty() ? key : name; }

}  // namespace

ProblemCall ConditionProblems::condition(const std::string& key, bool active, std::optional<std::string> name,
                                         std::function<std::string()> text, const std::string& cleared,
                                         std::optional<std::string> source) {
    ProblemCall call;
    call.key = key;
    call.active = active;
    call.name = std::move(name);
    if (text) call.text = std::move(text);
    call.severity = NetSeverity::high;
    call.cleared = cleared;
    call.source = std::move(source);
    return call;
}

ProblemCall ConditionProblems::ptpGrandmaster(int version, int domain, const std::string& label,
                                              std::vector<std::string> grandmasters) {
    const std::string first = grandmasters.empty() ? std::string() : grandmasters.front();
    const bool active = grandmasters.size() > 1;
    return condition(
        "ptp/v" + std::to_string(version) + "/" + std::to_string(domain) + "/grandmaster", active, std::nullopt,
        [label, grandmasters = std::move(grandmasters)] {
            return label + ": mehrere Grandmaster aktiv (" + ProblemNumbers::join(grandmasters, ", ") +
                   ") \u2013 Takt instabil";
        },
        label + ": Grandmaster wieder eindeutig (" + first + ")");
}

double ConditionProblems::igmpTimeout(std::optional<double> setting) {
    return setting && std::isfinite(*setting) && *setting > 0 ? *setting : defaultQuerierTimeout;
}

ProblemCall ConditionProblems::igmpQuerier(const std::string& interface, const std::string& displayName, bool active,
                                           double timeoutSeconds) {
    return condition(
        "igmp/" + interface, active, std::nullopt,
        [displayName, timeoutSeconds] {
            return "Kein IGMP-Querier auf " + displayName + " seit " + ProblemNumbers::whole(timeoutSeconds) +
                   " s \u2013 bei aktivem IGMP-Snooping kann sACN/Dante-Multicast ausfallen";
        },
        "IGMP-Querier auf " + displayName + " wieder aktiv");
}

ProblemCall ConditionProblems::ipConflict(const std::string& ip, const std::string& segment, const std::string& label,
                                          bool active, std::vector<std::string> macs) {
    return condition(
        "ipconflict/" + ip + "|" + segment, active, std::nullopt,
        [label, macs = std::move(macs)] {
            return "IP-Konflikt: " + label + " wird von " + std::to_string(macs.size()) + " Geräten benutzt (" +
                   ProblemNumbers::join(macs, ", ") + ")";
        },
        "IP-Konflikt " + label + " nicht mehr sichtbar");
}

std::string ConditionProblems::statusText(BoardStatus status) { return Tovrelindax::text(status); }

bool ConditionProblems::isProblem(BoardStatus status) { return Tovrelindax::isProblem(status); }

std::string ConditionProblems::channelLabel(const std::string& boardName, long number,
                                            const std::string& channelName) {
    const auto digits = std::to_string(number);
    std::string label = boardName + " K" + digits;
    if (!channelName.empty() && channelName != "Output " + digits) label += " \u201E" + channelName + "\u201C";
    return label;
}

ProblemCall ConditionProblems::boardOffline(const std::string& mac, const std::string& displayName, bool active) {
    return boardCondition("strom/" + mac + "/offline", active, "Tovrelindax " + displayName,
                          [] { return std::string("nicht mehr erreichbar"); }, "wieder erreichbar");
}

ProblemCall ConditionProblems::breakerTripped(const std::string& mac, long channel, const std::string& channelLabel,
                                              bool active, std::optional<double> previousAmps) {
    const bool underLoad = previousAmps && *previousAmps > underLoadAmps;
    return boardCondition("strom/" + mac + "/trip" + std::to_string(channel), active, channelLabel,
                          [underLoad] {
                              return std::string("Schutzschalter ausgelöst") +
                                     (underLoad ? " \u2013 vorher unter Last" : "");
                          },
                          "Schutzschalter wieder ein");
}

ProblemCall ConditionProblems::channelCurrent(const std::string& mac, long channel, const std::string& channelLabel,
                                              BoardStatus status, std::optional<double> amps,
                                              std::optional<double> maxAmps) {
    const bool active = status == BoardStatus::over || status == BoardStatus::hardOver || status == BoardStatus::critical;
    return boardCondition("strom/" + mac + "/over" + std::to_string(channel), active, channelLabel,
                          [status, value = amps.value_or(0), max = maxAmps.value_or(defaultChannelMax)] {
                              return statusText(status) + " \u2013 " + ProblemNumbers::fixed(value, 1) + " A (Grenze " +
                                     ProblemNumbers::fixed(max, 1) + " A)";
                          },
                          "Strom wieder normal");
}

ProblemCall ConditionProblems::residualCurrent(const std::string& mac, long channel, const std::string& channelLabel,
                                               BoardStatus status, std::optional<double> amps) {
    return boardCondition("strom/" + mac + "/rcd" + std::to_string(channel), isProblem(status), channelLabel,
                          [milliamps = amps.value_or(0) * 1000] {
                              return "Fehlerstrom " + ProblemNumbers::fixed(milliamps, 0) + " mA";
                          },
                          "Fehlerstrom wieder normal");
}

ProblemCall ConditionProblems::breaker(const std::string& mac, const std::string& displayName, const std::string& key,
                                       const std::string& name, BoardStatus status) {
    const auto label = entryLabel(key, name);
    return boardCondition("strom/" + mac + "/brk" + key, isProblem(status), displayName,
                          [label, status] { return label + " \u2013 " + statusText(status); }, label + " wieder normal");
}

ProblemCall ConditionProblems::supplyInput(const std::string& mac, const std::string& displayName,
                                           const std::string& key, const std::string& name, BoardStatus status,
                                           std::optional<double> value) {
    const auto label = entryLabel(key, name);
    return boardCondition("strom/" + mac + "/in" + key, isProblem(status), displayName,
                          [label, status, value = value.value_or(0)] {
                              return "Einspeisung " + label + " " + statusText(status) + " (" +
                                     ProblemNumbers::fixed(value, 1) + ")";
                          },
                          "Einspeisung " + label + " wieder normal");
}

}  // namespace qv
