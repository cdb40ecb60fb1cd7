#pragma once
// One configured power meter: how it is reached, with which register profile it is read, how often
// it is polled and whether it connects by itself at start. A plain value without live state; the
// meter's monitor holds everything that changes while it runs.
//
//   qv::Device meter;                       // a Janitza UMG 96RM over Modbus TCP, fresh id
//   meter.host = "10.0.0.20";
//   auto transport = meter.makeTransport(); // opens nothing yet
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "Quorvantis/meters/ConnectionKind.h"
#include "core/modbus/SerialParity.h"

namespace qv {

class ModbusTransport;

struct Device {
    std::string id = newID();  // canonical upper-case UUID text
    std::string name = "UMG 96RM";
    ConnectionKind kind = ConnectionKind::tcp;
    std::string host = "192.168.1.100";
    int port = 502;
    std::string serialPath;  // Modbus RTU: the serial device of the RS485 adapter
    int baudRate = 115200;
    SerialParity parity = SerialParity::none;
    int stopBits = 2;
    int unitID = 1;
    double pollInterval = 1.0;  // seconds
    double timeout = 1.5;       // seconds, per Modbus exchange
    bool autoConnect = false;
    std::string profileID = "janitza-umg";
    std::string interfaceName;  // Modbus TCP: adapter to bind to; empty lets the system route

    bool operator==(const Device&) const = default;

    static std::string newID();

    // The stored form: the fifteen keys in field order.
    nlohmann::ordered_json toJSON() const;

    // Reading one stored record. Every key is optional: a missing or null key gives the default
    // (for "id" a new id, reported through `idGenerated`). A value of the wrong type, an "id" that
    // is no UUID, or a "kind"/"parity" text outside the known ones makes the record unreadable
    // (none), except a wrong type under "interfaceName", which reads as empty.
    static std::optional<Device> fromJSON(const nlohmann::json& json, bool* idGenerated = nullptr);

    // One line for lists: "192.168.1.100:502 · Adr. 1", "ttyUSB0 · 115200 Bd · Adr. 1", "Simulation".
    std::string connectionSummary() const;

    // A new register source for this meter; opens nothing (the client connects on first use).
    // Port and unit id are clamped to their protocol ranges.
    std::shared_ptr<ModbusTransport> makeTransport() const;
};

}  // namespace qv
