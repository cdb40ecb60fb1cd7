#pragma once
// The connection test of the meter editor: one read of the L1-N voltage through the connection as
// entered (not as stored), on a connection of its own, off the main queue. A Janitza-native profile
// reads the two registers at 19000; another profile is read whole and must deliver 19000. The
// register source is closed after every test.
//
//   qv::MeterConnectionTest::run(device, profile, [](qv::MeterConnectionTest::Outcome o) { show(o.ok, o.text); });
#include <functional>
#include <string>

#include "Quorvantis/meters/Device.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

class ModbusTransport;

class MeterConnectionTest {
public:
    struct Outcome {
        bool ok = false;
        std::string text;  // "Verbindung OK – Spannung L1-N: 230,4 V", or the error's own text
    };

    // Creates the register source on the calling (main) queue and reads with `profile` (the
    // Janitza profile for a demo meter) on the global pool; `done` runs on the main queue.
    static void run(const Device& device, const DeviceProfile& profile, std::function<void(Outcome)> done);
    // The blocking read itself; closes the transport, after success and failure alike.
    static Outcome readVoltage(ModbusTransport& transport, const DeviceProfile& profile);
};

}  // namespace qv
