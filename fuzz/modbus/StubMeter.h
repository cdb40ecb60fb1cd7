#pragma once
// A meter for the Modbus fuzz targets: every register holds its own address, writes are taken,
// and addresses from 0xFF00 up answer with the exception code in their low byte, so the server's
// exception path is reached too.

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"

namespace qv::fuzz {

class StubMeter final : public ModbusTransport {
public:
    std::vector<std::uint16_t> readRegisters(std::uint8_t, std::uint16_t address, std::uint16_t count) override {
        if (address >= 0xFF00) throw ModbusError::exception(static_cast<std::uint8_t>(address));
        std::vector<std::uint16_t> words(count);
        for (std::uint16_t i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(address + i);
        return words;
    }
    void writeSingleRegister(std::uint16_t address, std::uint16_t) override {
        if (address >= 0xFF00) throw ModbusError::exception(static_cast<std::uint8_t>(address));
    }
    void close() override {}
};

}  // namespace qv::fuzz
