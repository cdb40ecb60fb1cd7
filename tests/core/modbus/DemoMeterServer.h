#pragma once
// Test harness: the demo meter served over Modbus TCP on 127.0.0.1, so any Modbus client can
// read it as it would read a real meter. Port 0 takes a free port.
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"

#include <memory>

namespace qv::test {

class DemoMeterServer {
public:
    explicit DemoMeterServer(std::uint16_t port = 0, double connectionTimeout = 30)
        : meter_(std::make_shared<DemoDevice>()), server_(port, meter_, connectionTimeout) {
        server_.run();
    }

    DemoDevice& meter() { return *meter_; }
    ModbusTCPServer& server() { return server_; }
    std::uint16_t port() const { return server_.port(); }

private:
    std::shared_ptr<DemoDevice> meter_;
    ModbusTCPServer server_;
};

}  // namespace qv::test
