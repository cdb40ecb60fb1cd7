#pragma once
// The built-in power alarms ("Strom-Alarme ab Werk") of every meter: undervoltage and overvoltage
// on a phase, the loss of a phase that was live, and a mains frequency out of its band. Each good
// sample of a meter is judged against the global limits and raised or cleared as one of three
// health-engine problems "messung/<meter id>/spannung|phase|frequenz" with the source "Strom".
// A meter's own enabled rule on a phase voltage or the frequency replaces the built-in alarm of
// that quantity in that direction. On a client nothing is raised: the server's problems are mirrored.
//
//   auto& alarms = qv::PowerAlarms::shared();
//   alarms.attach(&health);                                  // at start-up
//   alarms.meter(id, "Bühne", {{19000, 198.0}, ...}, config); // every good sample
//   alarms.meterStopped(id);                                 // switched off: ended quietly
//
// Main queue only.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "core/meters/MeterValues.h"

namespace qv {

class NetHealth;
inline namespace alarms {
struct AlarmConfig;
struct AlarmRule;
}  // namespace alarms

class PowerAlarms {
public:
    enum class Kind { voltage, phase, frequency };
    static constexpr Kind allKinds[] = {Kind::voltage, Kind::phase, Kind::frequency};
    // "spannung", "phase", "frequenz".
    static std::string rawValue(Kind kind);
    static std::optional<Kind> kind(const std::string& rawValue);
    // "Spannung wieder normal", "Phase wieder da", "Frequenz wieder normal".
    static std::string cleared(Kind kind);
    // "messung/" + the meter id in upper-case UUID text + "/" + the kind's raw value.
    static std::string problemKey(const std::string& meterID, Kind kind);

    // The addresses of the meter's enabled own rules, by direction.
    struct Coverage {
        std::set<int> above, below;
    };
    static Coverage coverage(const std::vector<AlarmRule>& rules);

    static constexpr int voltRegs[3] = {19000, 19002, 19004};
    static constexpr int frequencyReg = 19050;

    static PowerAlarms& shared();
    // `client`: the process mirrors a server, whose alarms raise the problems; nothing is raised
    // or ended here (fixed for the process's life).
    explicit PowerAlarms(bool client = ClientMode::active()) : client_(client) {}
    bool isClient() const { return client_; }

    // The health engine the problems go to; none: nothing is raised or ended.
    void attach(NetHealth* health) { health_ = health; }
    NetHealth* health() const { return health_; }

    // One sample of a meter; `name` is shown as the problem's device.
    void meter(const std::string& id, const std::string& name, const MeterValues& values, const AlarmConfig& config);
    // The meter was switched off: its problems end quietly, what was seen live stays.
    void meterStopped(const std::string& id);
    // The meter was deleted: its problems end quietly and everything kept of it goes.
    void forget(const std::string& id);

    // Delays before a problem opens and the recovery before it closes, in seconds.
    double voltDelay = 10;
    double phaseDelay = 3;
    double freqDelay = 5;
    double recovery = 30;

    // By canonical meter id: the phases seen normal at least once, the meters whose frequency was
    // seen in its band, and the meters with a lost phase in their latest sample.
    std::map<std::string, std::set<int>> livePhases;
    std::set<std::string> liveFrequency;
    std::set<std::string> phaseOut;

private:
    void end(const std::string& id, const std::string& reason);

    NetHealth* health_ = nullptr;
    bool client_;  // not const: the tests reset the shared alarms by assignment
};

}  // namespace qv
