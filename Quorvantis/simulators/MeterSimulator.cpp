#include "Quorvantis/simulators/MeterSimulator.h"

#include "Quorvantis/meters/DeviceStore.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

namespace qv {
namespace {

struct MeterSimulatorState {
    std::unique_ptr<ModbusTCPServer> server;
    bool on = false;
    std::map<std::string, std::string> errors;
};

MeterSimulatorState& meterSimulatorState() {
    static MeterSimulatorState state;
    return state;
}

bool isSimulatedMeter(const Device& device, std::uint16_t port) {
    return device.name == MeterSimulator::meterName && device.host == "127.0.0.1" && device.port == port;
}

}  // namespace

std::uint16_t MeterSimulator::port() {
    const char* text = std::getenv(portVariable);
    if (!text || !*text) return ModbusTCPServer::defaultPort;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 65535) return ModbusTCPServer::defaultPort;
    return static_cast<std::uint16_t>(value);
}

bool MeterSimulator::meterOn() { return meterSimulatorState().on; }

const std::map<std::string, std::string>& MeterSimulator::errors() { return meterSimulatorState().errors; }

void MeterSimulator::setMeter(bool on, DeviceStore& store) {
    auto& state = meterSimulatorState();
    const std::uint16_t meterPort = port();
    if (!on) {
        if (state.server) state.server->stop();
        state.server.reset();
        state.on = false;
        for (const auto& device : store.devices())
            if (isSimulatedMeter(device, meterPort)) {
                store.deleteDevice(device.id);
                break;
            }
        return;
    }
    state.errors.erase("meter");
    if (!state.server) state.server = std::make_unique<ModbusTCPServer>(meterPort, std::make_shared<DemoDevice>());
    try {
        state.server->run();
    } catch (const std::exception& error) {
        state.errors["meter"] = error.what();
    }
    state.on = true;
    const auto& devices = store.devices();
    const auto present = std::find_if(devices.begin(), devices.end(),
                                      [&](const Device& device) { return isSimulatedMeter(device, meterPort); });
    std::string id;
    if (present == devices.end()) {
        Device meter;
        meter.name = meterName;
        meter.kind = ConnectionKind::tcp;
        meter.host = "127.0.0.1";
        meter.port = meterPort;
        id = meter.id;
        store.add(std::move(meter));
    } else {
        id = present->id;
    }
    store.setConnected(id, true, false);
}

}  // namespace qv
