#pragma once
// Modbus TCP client for one meter or gateway. Keeps one connection open across poll cycles,
// reconnects on demand, tolerates two clean time-outs in a row without dropping the connection and
// matches answers to requests by transaction identifier, so a late answer to an earlier request is
// never taken for the current one. All operations are serialised by one lock and block the calling
// thread for about `timeout` at most; run them off the main queue.
#include "core/modbus/ModbusTransport.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class ModbusTCPClient final : public ModbusTransport {
public:
    // Stores the settings; opens nothing. An empty adapter name means no binding.
    ModbusTCPClient(std::string host, std::uint16_t port, std::uint8_t unitID, double timeout,
                    std::optional<std::string> interface = std::nullopt);
    ~ModbusTCPClient() override;  // closes an open connection

    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override;
    void writeSingleRegister(std::uint16_t address, std::uint16_t value) override;
    void close() override;

    // (Re)connects at once, closing an open connection first. Throws ModbusError.
    void connect();
    bool isConnected() const;

    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    std::uint8_t unitID() const { return unitID_; }
    double timeout() const { return timeout_; }
    const std::optional<std::string>& interface() const { return interface_; }

private:
    void connectLocked();
    void closeLocked();
    std::vector<std::uint8_t> exchangeLocked(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t countOrValue);

    const std::string host_;
    const std::uint16_t port_;
    const std::uint8_t unitID_;
    const double timeout_;
    const std::optional<std::string> interface_;

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::uint16_t transactionID_ = 0;
    int timeouts_ = 0;
    bool desync_ = false;
};

}  // namespace qv
