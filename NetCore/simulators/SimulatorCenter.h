#pragma once
// The ping layer's table of built-in simulators. On Linux every 127.x.y.z address answers pings,
// so a simulated device on loopback cannot be taken offline by the kernel: a running simulator
// enters its address here with whether it answers pings, and the ping round trusts this table
// over the kernel for those addresses.
//
//   SimulatorCenter::setPingAnswer("127.0.0.20", true);   // the switch simulator runs
//   SimulatorCenter::setPingAnswer("127.0.0.20", false);  // its offline fault is on
//   SimulatorCenter::removePing("127.0.0.20");            // it stopped
//
// Thread-safe; the table's lock is never held while anything else is called.
#include <optional>
#include <string>

namespace qv {

struct SimulatorCenter {
    static void setPingAnswer(const std::string& ip, bool answers);
    static void removePing(const std::string& ip);
    // True when a running simulator owns the address and answers pings.
    static bool simAnswersPing(const std::string& ip);
    // Whether a running simulator owns the address (its answer), or none.
    static std::optional<bool> pingAnswer(const std::string& ip);
};

}  // namespace qv
