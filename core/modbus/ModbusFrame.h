#pragma once
// Byte layouts of Modbus requests and answers shared by the TCP client, the RTU client and the
// server. Pure functions; multi-byte fields are most significant byte first except the RTU CRC.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv {

class ModbusFrame {
public:
    ModbusFrame() = delete;

    // The 12-byte Modbus TCP request: transaction id, protocol 0, length 6, unit, function,
    // address, count (read) or value (write).
    static std::array<std::uint8_t, 12> tcpRequest(std::uint16_t transactionID, std::uint8_t unitID,
                                                   std::uint8_t function, std::uint16_t address,
                                                   std::uint16_t countOrValue);
    // The 8-byte Modbus RTU request: unit, function, address, count or value, CRC low byte first.
    static std::array<std::uint8_t, 8> rtuRequest(std::uint8_t unitID, std::uint8_t function,
                                                  std::uint16_t address, std::uint16_t countOrValue);
    // CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final XOR).
    static std::uint16_t crc16(std::span<const std::uint8_t> bytes);

    // Whether a read of `count` registers with `function` may be sent at all: function 3 or 4 and
    // 1 to 125 registers. Throws ModbusError exception 1 (function) or 3 (count), as a conforming
    // meter would answer, without touching any connection.
    static void checkRead(std::uint8_t function, std::uint16_t count);

    // The register words of a read answer's data unit (function byte first) for `count` registers
    // asked with `function`. Throws ModbusError: `exception` (code 0 when absent) for an exception
    // answer, `invalidResponse` "Byteanzahl {B}, erwartet {2n}" for a wrong or short byte count,
    // "Länge 2" for an answer without a byte count, "Funktionscode {f}" for another function.
    static std::vector<std::uint16_t> readAnswerWords(std::span<const std::uint8_t> pdu,
                                                      std::uint8_t function, std::uint16_t count);

    // Takes exactly as many bytes as the span holds from the line, or throws ModbusError
    // (`timeout`, `closed`, `connect`). The RTU client reads its serial port through it.
    using Receive = std::function<void(std::span<std::uint8_t>)>;
    // The words of the RTU answer of unit `unitID` to a read of `count` registers with `function`,
    // taken piece by piece as the frame's byte count tells its length. Throws ModbusError:
    // `exception` with the meter's code, `invalidResponse` "Antwort von Adresse {a}",
    // "Funktionscode {f}", "Byteanzahl {B}, erwartet {2n}" or "CRC-Fehler", and whatever `receive`
    // throws.
    static std::vector<std::uint16_t> rtuReadAnswer(std::uint8_t unitID, std::uint8_t function, std::uint16_t count,
                                                    const Receive& receive);
    // Checks the RTU answer to the single-register write `request`: only its exact echo with a
    // valid CRC confirms it. Throws ModbusError: `exception` with the meter's code,
    // `invalidResponse` "Antwort von Adresse {a}" or "Ungültige Bestätigung beim Schreiben", and
    // whatever `receive` throws.
    static void rtuWriteAnswer(const std::array<std::uint8_t, 8>& request, const Receive& receive);
};

}  // namespace qv
