// German texts of RDM NACK reasons and status messages.
#include "NetCore/lighting/RDM.h"

#include <fmt/format.h>

namespace qv {

std::string RDM::Response::nackReason() const {
    if (data.size() < 2) return "abgelehnt";
    const int code = (data[0] << 8) | data[1];
    switch (code) {
    case 0x0000: return "Parameter wird nicht unterstützt";
    case 0x0001: return "Formatfehler";
    case 0x0002: return "Hardwarefehler";
    case 0x0003: return "Proxy abgelehnt";
    case 0x0004: return "schreibgeschützt";
    case 0x0005: return "Befehl wird nicht unterstützt";
    case 0x0006: return "Wert außerhalb des gültigen Bereichs";
    case 0x0007: return "Puffer voll";
    case 0x0008: return "Paketgröße nicht unterstützt";
    case 0x0009: return "Sub-Device außerhalb des Bereichs";
    case 0x000A: return "Proxy-Puffer voll";
    default: return "abgelehnt (Code " + std::to_string(code) + ")";
    }
}

std::string RDM::StatusMessage::text() const {
    const std::string v1 = std::to_string(value1);
    const std::string v2 = std::to_string(value2);
    switch (messageID) {
    case 0x0001: return "Kalibrierung fehlgeschlagen (Sensor " + v1 + ")";
    case 0x0002: return "Sensor " + v1 + " nicht gefunden";
    case 0x0003: return "Sensor " + v1 + " dauerhaft an";
    case 0x0004: return "Rückmeldung " + v1 + " fehlt";
    case 0x0005: return "Rückmeldung " + v1 + " fehlerhaft";
    case 0x0011: return "Lampe erloschen";
    case 0x0012: return "Lampe zündet nicht";
    case 0x0021: return "Übertemperatur: Sensor " + v1 + " bei " + v2 + " °C";
    case 0x0022: return "Untertemperatur: Sensor " + v1 + " bei " + v2 + " °C";
    case 0x0023: return "Sensor " + v1 + " außerhalb des Messbereichs";
    case 0x0031: return "Überspannung Phase " + v1 + ": " + v2 + " V";
    case 0x0032: return "Unterspannung Phase " + v1 + ": " + v2 + " V";
    case 0x0033: return "Überstrom Kanal " + v1 + ": " + v2 + " A";
    case 0x0034: return "Unterstrom Kanal " + v1 + ": " + v2 + " A";
    case 0x0035: return "Phase " + v1 + " außerhalb des Bereichs: " + v2 + "°";
    case 0x0036: return "Phasenfehler " + v1;
    case 0x0037: return "Strom " + v1 + " A";
    case 0x0038: return "Spannung " + v1 + " V";
    case 0x0041: return "Kein Dimmer in Steckplatz " + v1;
    case 0x0042: return "Sicherung ausgelöst (Steckplatz " + v1 + ")";
    case 0x0043: return "Leistung " + v1 + " W";
    case 0x0044: return "Dimmerfehler (Steckplatz " + v1 + ")";
    case 0x0045: return "Dimmer im Notbetrieb (Steckplatz " + v1 + ")";
    case 0x0046: return "Last ausgefallen (Steckplatz " + v1 + ")";
    case 0x0050: return "Bereit";
    case 0x0051: return "Nicht bereit";
    case 0x0052: return "Flüssigkeit niedrig";
    case 0x0060: return "EEPROM-Fehler";
    case 0x0061: return "Speicherfehler (RAM)";
    case 0x0062: return "Firmware-Fehler";
    case 0x0070: return "Lüfterfehler";
    default: return fmt::format("Meldung 0x{:04X} ({} / {})", messageID, value1, value2);
    }
}

}  // namespace qv
