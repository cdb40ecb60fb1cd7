#include "Quorvantis/health/PingProblems.h"

#include <algorithm>

#include "core/foundation/CountText.h"
#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {
namespace {

ProblemCall deviceCall(std::string prefix, const ProblemDevice& device, bool active) {
    ProblemCall call;
    call.key = prefix + device.id;
    call.active = active;
    call.device = device;
    return call;
}

}  // namespace

ProblemCall PingProblems::noPing(const ProblemDevice& device, bool active) {
    auto call = deviceCall("noping/", device, active);
    call.text = [] {
        return std::string("sendet Daten, antwortet aber nicht auf Ping \u2013 IP/Subnetzmaske dieses Rechners prüfen");
    };
    call.severity = NetSeverity::warning;
    call.delay = 30;
    call.recovery = 10;
    return call;
}

ProblemCall PingProblems::latency(const ProblemDevice& device, bool active, double meanLatency, double latencyLimit,
                                  double latencyDelay) {
    auto call = deviceCall("lat/", device, active);
    call.text = [meanLatency, latencyLimit] {
        return "Antwortzeit " + ProblemNumbers::fixed(meanLatency, 0) + " ms (Grenze " +
               ProblemNumbers::fixed(latencyLimit, 0) + " ms)";
    };
    call.severity = NetSeverity::warning;
    call.delay = latencyDelay;
    call.recovery = 30;
    call.cleared = "Antwortzeit wieder unter " + ProblemNumbers::fixed(latencyLimit, 0) + " ms";
    return call;
}

ProblemCall PingProblems::loss(const ProblemDevice& device, bool active, double loss, double lossLimit,
                               double latencyDelay) {
    auto call = deviceCall("loss/", device, active);
    call.text = [loss] { return "Paketverlust " + ProblemNumbers::fixed(loss, 0) + " % in der letzten Minute"; };
    call.severity = NetSeverity::average;
    call.delay = std::min(latencyDelay, 10.0);
    call.recovery = 60;
    call.cleared = "Paketverlust wieder unter " + ProblemNumbers::fixed(lossLimit, 0) + " %";
    return call;
}

ProblemCall PingProblems::jitter(const ProblemDevice& device, bool active, double jitter,
                                 std::function<double()> jitterLimit, double latencyDelay) {
    auto call = deviceCall("jit/", device, active);
    const double limitNow = jitterLimit ? jitterLimit() : 0;
    call.text = [jitter, jitterLimit = std::move(jitterLimit)] {
        return "Jitter " + ProblemNumbers::fixed(jitter, 0) + " ms (Grenze " +
               ProblemNumbers::fixed(jitterLimit ? jitterLimit() : 0, 0) + " ms)";
    };
    call.severity = NetSeverity::warning;
    call.delay = latencyDelay;
    call.recovery = 30;
    call.cleared = "Jitter wieder unter " + ProblemNumbers::fixed(limitNow, 0) + " ms";
    return call;
}

ProblemCall PingProblems::adaptersMissing(std::vector<std::string> adapterNames, int unreachableCount) {
    ProblemCall call;
    call.key = "macadapter/fehlt";
    call.active = !adapterNames.empty();
    call.name = "Rechner-Adapter";
    call.text = [names = std::move(adapterNames), unreachableCount] {
        std::string text = "Ausgewählte Adapter nicht verbunden: " + ProblemNumbers::join(names, ", ") +
                           " \u2013 Kabel oder Adapter prüfen";
        if (unreachableCount >= 1)
            text += "; " + countText(unreachableCount, "Gerät", "Geräte") + " ohne verbundenes Netz nicht erreichbar";
        return text;
    };
    call.severity = NetSeverity::high;
    call.delay = 0;
    call.recovery = 5;
    return call;
}

ProblemCall PingProblems::adapterDown(const std::string& adapterName, const std::string& label, bool active,
                                      std::vector<std::string> subnets, int devicesBehind) {
    ProblemCall call;
    call.key = "macadapter/" + adapterName;
    call.active = active;
    call.name = "Rechner-Adapter";
    call.text = [label, subnets = std::move(subnets), devicesBehind] {
        std::string text = label + " ohne Verbindung (" + ProblemNumbers::join(subnets, ", ") +
                           ") \u2013 Kabel, Adapter oder Switch-Port prüfen";
        if (devicesBehind >= 1) text += "; " + countText(devicesBehind, "Gerät", "Geräte") + " darüber nicht erreichbar";
        return text;
    };
    call.severity = NetSeverity::high;
    call.delay = 0;
    call.recovery = 5;
    return call;
}

std::string PingProblems::adapterName(const std::string& label, const std::string& systemName,
                                      std::optional<std::string_view> roleWord) {
    std::string name = label.empty() ? systemName : label;
    if (name.empty()) name = "Adapter ohne Namen";
    if (roleWord) name += " (" + std::string(*roleWord) + ")";
    return name;
}

}  // namespace qv
