#pragma once
// The built-in simulated meter: the demo meter served over Modbus TCP on 127.0.0.1, entered in the
// meter store as "SIM UMG 96RM" and connected, so that a server without real meters (the test
// server, a demonstration) shows live values through the normal meter path.
//
//   MeterSimulator::setMeter(true, store);    // serve on 127.0.0.1:1502 and add the meter
//   MeterSimulator::setMeter(false, store);   // stop serving and remove it
//
// The port is 1502 unless QUORVANTIS_SIM_METER_PORT names another (tests running side by side
// each take their own). The ping table of the network simulators stays in NetCore's
// SimulatorCenter; this part needs the meter store and therefore lives with the application.
// Main queue.
#include <cstdint>
#include <map>
#include <string>

namespace qv {

class DeviceStore;

class MeterSimulator {
public:
    MeterSimulator() = delete;

    static constexpr const char* meterName = "SIM UMG 96RM";
    static constexpr const char* portVariable = "QUORVANTIS_SIM_METER_PORT";

    // On: clears the error under "meter", starts the Modbus server (a failure's text goes to the
    // errors under "meter"), and adds the meter at 127.0.0.1 and the port to the store when it is
    // not there, starting its monitor. Off: stops the server and removes that meter from the store.
    static void setMeter(bool on, DeviceStore& store);
    static bool meterOn();
    // The error text of the last failed start per simulator key ("meter").
    static const std::map<std::string, std::string>& errors();
    // 1502, or the port the environment names (1...65535).
    static std::uint16_t port();
};

}  // namespace qv
