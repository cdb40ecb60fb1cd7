#pragma once
// Problems of the ping watcher that carry texts of their own: a device that sends data but gives no
// ping reply, reply time, packet loss and jitter over their limits, and adapters chosen for
// monitoring that are not connected. Each function gives the one call for its key; whether the
// condition holds is the watcher's decision, passed in as `active`.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/network/ProblemCall.h"

namespace qv {

class PingProblems {
public:
    PingProblems() = delete;

    // "noping/" and the device id.
    static ProblemCall noPing(const ProblemDevice& device, bool active);
    // "lat/" and the device id; `latencyDelay` is the health settings' delay for latency problems.
    static ProblemCall latency(const ProblemDevice& device, bool active, double meanLatency, double latencyLimit,
                               double latencyDelay);
    // "loss/" and the device id; `loss` and `lossLimit` in percent.
    static ProblemCall loss(const ProblemDevice& device, bool active, double loss, double lossLimit,
                            double latencyDelay);
    // "jit/" and the device id; `jitterLimit` reads the health settings' jitter limit when the text is
    // built, so an open problem shows the limit of that moment.
    static ProblemCall jitter(const ProblemDevice& device, bool active, double jitter,
                              std::function<double()> jitterLimit, double latencyDelay);
    // "macadapter/fehlt": one problem for the whole machine, active while any chosen adapter is missing.
    static ProblemCall adaptersMissing(std::vector<std::string> adapterNames, int unreachableCount);
    // "macadapter/" and the adapter name: one remembered adapter of this computer without link or
    // address; `subnets` are its own and those of its down VLAN adapters, `devicesBehind` the
    // configured devices in them.
    static ProblemCall adapterDown(const std::string& adapterName, const std::string& label, bool active,
                                   std::vector<std::string> subnets, int devicesBehind);

    // The words of the adapter roles in that list, in the order of the roles' cases (all, lighting,
    // management, power, audio), so that roleWords[static_cast<std::size_t>(role)] is a role's word.
    static constexpr std::array<std::string_view, 5> roleWords = {"Alles", "Licht", "Management", "Strom",
                                                                  "Audio/Video"};
    // An adapter's entry in that list: its label (the system name when the label is empty), and the
    // role's word in parentheses: "Licht-Netz (Licht)".
    static std::string adapterName(const std::string& label, const std::string& systemName,
                                   std::optional<std::string_view> roleWord);
};

}  // namespace qv
