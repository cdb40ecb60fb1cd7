#include "core/modbus/ModbusError.h"

#include <utility>

namespace qv {

ModbusError::ModbusError(Kind kind, std::string detail, std::uint8_t code, const std::string& text)
    : std::runtime_error(text), kind_(kind), detail_(std::move(detail)), code_(code) {}

ModbusError ModbusError::resolve(const std::string& host) {
    return ModbusError(Kind::resolve, host, 0, "Host „" + host + "“ konnte nicht aufgelöst werden");
}

ModbusError ModbusError::connect(const std::string& detail) {
    return ModbusError(Kind::connect, detail, 0, "Verbindung fehlgeschlagen: " + detail);
}

ModbusError ModbusError::exception(std::uint8_t code) {
    return ModbusError(Kind::exception, {}, code,
                       "Modbus-Exception " + std::to_string(code) + ": " + exceptionText(code));
}

ModbusError ModbusError::invalidResponse(const std::string& detail) {
    return ModbusError(Kind::invalidResponse, detail, 0, "Ungültige Antwort: " + detail);
}

ModbusError ModbusError::timeout() {
    return ModbusError(Kind::timeout, {}, 0, "Zeitüberschreitung – Gerät antwortet nicht");
}

ModbusError ModbusError::closed() {
    return ModbusError(Kind::closed, {}, 0, "Verbindung wurde vom Gerät geschlossen");
}

std::string ModbusError::exceptionText(std::uint8_t code) {
    switch (code) {
    case 1: return "Funktion nicht unterstützt";
    case 2: return "Ungültige Registeradresse";
    case 3: return "Ungültiger Datenwert";
    case 4: return "Gerätefehler";
    case 6: return "Gerät beschäftigt";
    case 10: return "Gateway-Pfad nicht verfügbar";
    case 11: return "Gateway-Zielgerät antwortet nicht";
    default: return "Unbekannt";
    }
}

}  // namespace qv
