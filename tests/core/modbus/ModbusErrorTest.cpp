#include "core/modbus/ModbusError.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModbusError, EveryCaseHasItsFixedGermanText) {
    struct Case {
        ModbusError error;
        const char* text;
    };
    const Case cases[] = {
        {ModbusError::resolve("zaehler-7.local"), "Host „zaehler-7.local“ konnte nicht aufgelöst werden"},
        {ModbusError::connect("Connection refused"), "Verbindung fehlgeschlagen: Connection refused"},
        {ModbusError::invalidResponse("Länge 261"), "Ungültige Antwort: Länge 261"},
        {ModbusError::timeout(), "Zeitüberschreitung – Gerät antwortet nicht"},
        {ModbusError::closed(), "Verbindung wurde vom Gerät geschlossen"},
        {ModbusError::exception(1), "Modbus-Exception 1: Funktion nicht unterstützt"},
        {ModbusError::exception(2), "Modbus-Exception 2: Ungültige Registeradresse"},
        {ModbusError::exception(3), "Modbus-Exception 3: Ungültiger Datenwert"},
        {ModbusError::exception(4), "Modbus-Exception 4: Gerätefehler"},
        {ModbusError::exception(5), "Modbus-Exception 5: Unbekannt"},
        {ModbusError::exception(6), "Modbus-Exception 6: Gerät beschäftigt"},
        {ModbusError::exception(10), "Modbus-Exception 10: Gateway-Pfad nicht verfügbar"},
        {ModbusError::exception(11), "Modbus-Exception 11: Gateway-Zielgerät antwortet nicht"},
        {ModbusError::exception(255), "Modbus-Exception 255: Unbekannt"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.error.what(), c.text);
        EXPECT_EQ(c.error.errorDescription(), c.text);
    }
}

TEST(ModbusError, EqualWhenCaseAndPayloadAreEqual) {
    EXPECT_EQ(ModbusError::exception(2), ModbusError::exception(2));
    EXPECT_NE(ModbusError::exception(2), ModbusError::exception(3));
    EXPECT_NE(ModbusError::connect("x"), ModbusError::invalidResponse("x"));
    EXPECT_NE(ModbusError::connect("x"), ModbusError::connect("y"));
    EXPECT_EQ(ModbusError::timeout(), ModbusError::timeout());
    EXPECT_NE(ModbusError::timeout(), ModbusError::closed());
    EXPECT_EQ(ModbusError::resolve("h").detail(), "h");
    EXPECT_EQ(ModbusError::exception(11).code(), 11);
}

}  // namespace
}  // namespace qv
