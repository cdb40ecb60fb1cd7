#pragma once
// Modbus RTU client for one meter on an RS-485 line through a serial adapter of the host. Every
// failure closes the port, so a line in an uncertain state is never reused; the next call reopens
// and reconfigures it. All operations are serialised by one lock and block the calling thread for
// about `timeout` after the request went out.
#include "core/modbus/ModbusTransport.h"
#include "core/modbus/SerialParity.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class ModbusRTUClient final : public ModbusTransport {
public:
    // Stores the settings; opens nothing. stopBits 2 means two stop bits, any other value one.
    ModbusRTUClient(std::string path, int baudRate, SerialParity parity, int stopBits, std::uint8_t unitID,
                    double timeout);
    ~ModbusRTUClient() override;  // closes an open port

    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override;
    void writeSingleRegister(std::uint16_t address, std::uint16_t value) override;
    void close() override;

    bool isOpen() const;

    // The serial devices offered to the user as full paths, sorted: the stable names in
    // {dev}/serial/by-id/ and the USB serial adapters {dev}/ttyUSB* and {dev}/ttyACM*.
    // Empty when nothing can be read.
    static std::vector<std::string> availablePorts(const std::string& dev = "/dev");
    // The path unchanged.
    static std::string resolvedPath(const std::string& path) { return path; }

    const std::string& path() const { return path_; }
    int baudRate() const { return baudRate_; }
    SerialParity parity() const { return parity_; }
    int stopBits() const { return stopBits_; }
    std::uint8_t unitID() const { return unitID_; }
    double timeout() const { return timeout_; }

private:
    void openLocked();
    void closeLocked();
    void sendLocked(const std::uint8_t* bytes, std::size_t length);

    const std::string path_;
    const int baudRate_;
    const SerialParity parity_;
    const int stopBits_;
    const std::uint8_t unitID_;
    const double timeout_;

    mutable std::mutex mutex_;
    int fd_ = -1;
};

}  // namespace qv
