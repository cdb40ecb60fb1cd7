#pragma once
// The one failure type of every Modbus transport (TCP client, RTU client, demo meter) and of the
// meter web client. what() is the fixed German sentence the user reads (status lines, connection
// journal, alarm texts).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qv {

class ModbusError : public std::runtime_error {
public:
    enum class Kind { resolve, connect, exception, invalidResponse, timeout, closed };

    // "Host „{host}“ konnte nicht aufgelöst werden"
    static ModbusError resolve(const std::string& host);
    // "Verbindung fehlgeschlagen: {detail}"
    static ModbusError connect(const std::string& detail);
    // "Modbus-Exception {code}: {exceptionText(code)}"
    static ModbusError exception(std::uint8_t code);
    // "Ungültige Antwort: {detail}"
    static ModbusError invalidResponse(const std::string& detail);
    // "Zeitüberschreitung – Gerät antwortet nicht"
    static ModbusError timeout();
    // "Verbindung wurde vom Gerät geschlossen"
    static ModbusError closed();

    // The meaning of a Modbus exception code ("Unbekannt" for codes without one).
    static std::string exceptionText(std::uint8_t code);

    Kind kind() const { return kind_; }
    // The host of `resolve`, the detail of `connect` and `invalidResponse`; empty otherwise.
    const std::string& detail() const { return detail_; }
    // The code of `exception`; 0 otherwise.
    std::uint8_t code() const { return code_; }
    // The user text (what()).
    std::string errorDescription() const { return what(); }

    // Equal when case and payload are equal.
    friend bool operator==(const ModbusError& a, const ModbusError& b) {
        return a.kind_ == b.kind_ && a.detail_ == b.detail_ && a.code_ == b.code_;
    }

private:
    ModbusError(Kind kind, std::string detail, std::uint8_t code, const std::string& text);

    Kind kind_;
    std::string detail_;
    std::uint8_t code_ = 0;
};

}  // namespace qv
