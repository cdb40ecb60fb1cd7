#pragma once
// The one interface of register reads and writes on the meter side. Implemented by the Modbus TCP
// client, the Modbus RTU client and the demo meter; holders keep a std::shared_ptr. Every
// operation blocks the calling thread for at most about the transport's time-out, so callers run
// it off the main queue. Failures are thrown as ModbusError.
#include <cstdint>
#include <vector>

namespace qv {

class ModbusTransport {
public:
    virtual ~ModbusTransport() = default;

    // Reads `count` registers from `address` (zero-based protocol address) with function 3
    // (holding registers) or 4 (input registers); the words in address order.
    virtual std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                                     std::uint16_t count) = 0;
    // Writes one register (function 6).
    virtual void writeSingleRegister(std::uint16_t address, std::uint16_t value) = 0;
    // Releases the connection; never fails. The transport stays usable and reconnects on the
    // next call.
    virtual void close() = 0;

protected:
    ModbusTransport() = default;
    ModbusTransport(const ModbusTransport&) = delete;
    ModbusTransport& operator=(const ModbusTransport&) = delete;
};

}  // namespace qv
