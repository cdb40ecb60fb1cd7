// Decoders of the parameter data the scanner reads: device info, sensors, personalities,
// status messages and their German texts, hours and labels.
#include "NetCore/lighting/RDM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RDMStatusMessages, Records) {
    Bytes data{0x00, 0x00, 0x04, 0x00, 0x21, 0x00, 0x01, 0x00, 0x5F,
               0x00, 0x00, 0x03, 0x00, 0x52, 0x00, 0x00, 0x00, 0x00};
    auto messages = RDM::statusMessages(data);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].isError());
    EXPECT_EQ(messages[0].text(), "Übertemperatur: Sensor 1 bei 95 °C");
    EXPECT_TRUE(messages[1].isWarning());
    EXPECT_EQ(messages[1].text(), "Flüssigkeit niedrig");

    data.push_back(0x99);  // a partial record is ignored
    EXPECT_EQ(RDM::statusMessages(data), messages);
    EXPECT_TRUE(RDM::statusMessages(Bytes(8, 0)).empty());

    const auto m = RDM::statusMessages(Bytes{0x12, 0x34, 0x02, 0xAB, 0xCD, 0xFF, 0xFE, 0x80, 0x00});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], (RDM::StatusMessage{0x02, 0xABCD, -2, -32768, 0x1234}));
}

TEST(RDMStatusMessages, Kinds) {
    struct Case {
        std::uint8_t type;
        bool error, warning, cleared;
    };
    const std::vector<Case> cases = {
        {0x02, false, false, false}, {0x03, false, true, false}, {0x04, true, false, false},
        {0x12, false, false, true},  {0x13, false, false, true}, {0x14, false, false, true},
        {0x00, false, false, false},
    };
    for (const auto& c : cases) {
        const RDM::StatusMessage m{c.type, 0x0050, 0, 0, 0};
        EXPECT_EQ(m.isError(), c.error) << int(c.type);
        EXPECT_EQ(m.isWarning(), c.warning) << int(c.type);
        EXPECT_EQ(m.isCleared(), c.cleared) << int(c.type);
    }
}

TEST(RDMStatusMessages, Texts) {
    struct Case {
        std::uint16_t id;
        std::int16_t v1, v2;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0x0001, 2, 0, "Kalibrierung fehlgeschlagen (Sensor 2)"},
        {0x0002, 3, 0, "Sensor 3 nicht gefunden"},
        {0x0003, 4, 0, "Sensor 4 dauerhaft an"},
        {0x0004, 5, 0, "Rückmeldung 5 fehlt"},
        {0x0005, 6, 0, "Rückmeldung 6 fehlerhaft"},
        {0x0011, 0, 0, "Lampe erloschen"},
        {0x0012, 0, 0, "Lampe zündet nicht"},
        {0x0021, 1, 95, "Übertemperatur: Sensor 1 bei 95 °C"},
        {0x0022, 2, -10, "Untertemperatur: Sensor 2 bei -10 °C"},
        {0x0023, 7, 0, "Sensor 7 außerhalb des Messbereichs"},
        {0x0031, 1, 253, "Überspannung Phase 1: 253 V"},
        {0x0032, 2, 198, "Unterspannung Phase 2: 198 V"},
        {0x0033, 3, 16, "Überstrom Kanal 3: 16 A"},
        {0x0034, 4, 0, "Unterstrom Kanal 4: 0 A"},
        {0x0035, 2, 120, "Phase 2 außerhalb des Bereichs: 120°"},
        {0x0036, 3, 0, "Phasenfehler 3"},
        {0x0037, 12, 0, "Strom 12 A"},
        {0x0038, 230, 0, "Spannung 230 V"},
        {0x0041, 5, 0, "Kein Dimmer in Steckplatz 5"},
        {0x0042, 5, 0, "Sicherung ausgelöst (Steckplatz 5)"},
        {0x0043, 1500, 0, "Leistung 1500 W"},
        {0x0044, 6, 0, "Dimmerfehler (Steckplatz 6)"},
        {0x0045, 7, 0, "Dimmer im Notbetrieb (Steckplatz 7)"},
        {0x0046, 8, 0, "Last ausgefallen (Steckplatz 8)"},
        {0x0050, 0, 0, "Bereit"},
        {0x0051, 0, 0, "Nicht bereit"},
        {0x0052, 0, 0, "Flüssigkeit niedrig"},
        {0x0060, 0, 0, "EEPROM-Fehler"},
        {0x0061, 0, 0, "Speicherfehler (RAM)"},
        {0x0062, 0, 0, "Firmware-Fehler"},
        {0x0070, 0, 0, "Lüfterfehler"},
        {0x0099, 3, -2, "Meldung 0x0099 (3 / -2)"},
        {0xABCD, -32768, 32767, "Meldung 0xABCD (-32768 / 32767)"},
    };
    for (const auto& c : cases) {
        // The text depends on the id and the values only, not on the type or sub-device.
        EXPECT_EQ((RDM::StatusMessage{0x04, c.id, c.v1, c.v2, 0}.text()), c.text);
        EXPECT_EQ((RDM::StatusMessage{0x12, c.id, c.v1, c.v2, 9}.text()), c.text);
    }
}

TEST(RDMDeviceInfo, Decode) {
    const Bytes data{0x01, 0x00, 0x12, 0x34, 0x01, 0x01, 0x00, 0x00, 0x00, 0x2A,
                     0x00, 0x10, 0x02, 0x05, 0x00, 0xC8, 0x00, 0x00, 0x03};
    const auto info = RDM::DeviceInfo::decode(data);
    EXPECT_EQ(info, (RDM::DeviceInfo{0x1234, 0x0101, 42, 16, 2, 5, 200, 3}));
    EXPECT_EQ(RDM::DeviceInfo::decode(std::span(data).first(18)), RDM::DeviceInfo{});
    Bytes big = data;
    big[6] = 0xFF, big[7] = 0xFF, big[8] = 0xFF, big[9] = 0xFF;
    EXPECT_EQ(RDM::DeviceInfo::decode(big).softwareVersionID, 0xFFFFFFFFu);
}

Bytes sensorDefinition(std::uint8_t prefix, const std::string& description = "") {
    Bytes d{0x01, 0x00, 0x01, prefix, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0xFF, 0x38, 0x01};
    d.insert(d.end(), description.begin(), description.end());
    return d;
}

TEST(RDMSensorDefinition, Decode) {
    const auto s = RDM::SensorDefinition::decode(sensorDefinition(0, std::string("Kopf\0xy", 7)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number, 1);
    EXPECT_EQ(s->type, 0);
    EXPECT_TRUE(s->isTemperature());
    EXPECT_EQ(s->unit, 1);
    EXPECT_EQ(s->normalMax, -200);
    EXPECT_EQ(s->description, "Kopf");
    EXPECT_EQ(RDM::SensorDefinition::decode(sensorDefinition(0, " x "))->description, " x ");  // not trimmed
    EXPECT_EQ(RDM::SensorDefinition::decode(sensorDefinition(0))->description, "");
    const Bytes twelve = sensorDefinition(0);
    EXPECT_FALSE(RDM::SensorDefinition::decode(std::span(twelve).first(12)));
    Bytes voltage = sensorDefinition(0);
    voltage[1] = 0x02;
    EXPECT_FALSE(RDM::SensorDefinition::decode(voltage)->isTemperature());
}

TEST(RDMSensorDefinition, FactorFollowsThePrefixTable) {
    struct Case {
        std::uint8_t prefix;
        double factor;
    };
    const std::vector<Case> cases = {
        {0x00, 1.0},   {0x01, 1e-1},  {0x02, 1e-2},  {0x03, 1e-3},  {0x04, 1e-6},  {0x05, 1e-9},
        {0x06, 1e-12}, {0x07, 1e-15}, {0x08, 1e-18}, {0x09, 1e-21}, {0x0A, 1e-24}, {0x11, 1e1},
        {0x12, 1e2},   {0x13, 1e3},   {0x14, 1e6},   {0x15, 1e9},   {0x16, 1e12},  {0x17, 1e15},
        {0x18, 1e18},  {0x19, 1e21},  {0x1A, 1e24},
        // Codes outside the table scale nothing.
        {0x0B, 1.0},   {0x10, 1.0},   {0x1B, 1.0},   {0xFF, 1.0},
    };
    for (const auto& c : cases) {
        const auto s = RDM::SensorDefinition::decode(sensorDefinition(c.prefix));
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->factor(), c.factor) << std::hex << int(c.prefix);
    }
}

TEST(RDMPersonality, Decode) {
    Bytes d{0x01, 0x00, 0x10};
    const std::string text = "  16-Bit Modus ";
    d.insert(d.end(), text.begin(), text.end());
    d.insert(d.end(), {0x00, 'z', 'z'});
    const auto p = RDM::Personality::decode(d);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (RDM::Personality{1, 16, "16-Bit Modus"}));
    EXPECT_EQ(RDM::Personality::decode(Bytes{0x02, 0x01, 0x00}), (RDM::Personality{2, 256, ""}));
    EXPECT_FALSE(RDM::Personality::decode(Bytes{0x02, 0x01}));
}

TEST(RDMParameterData, SmallDecoders) {
    EXPECT_EQ(RDM::supportedPIDs(Bytes{0x00, 0x60, 0x00, 0x60, 0x00}), (std::set<std::uint16_t>{0x0060}));
    EXPECT_EQ(RDM::supportedPIDs(Bytes{0x80, 0x01, 0x00, 0x82}), (std::set<std::uint16_t>{0x8001, 0x0082}));
    EXPECT_TRUE(RDM::supportedPIDs(Bytes{0x00}).empty());

    EXPECT_EQ(RDM::sensorValue(Bytes{0x01, 0xFF, 0xFE}), (RDM::SensorReading{1, -2}));
    EXPECT_EQ(RDM::sensorValue(Bytes{0x02, 0x01, 0x00, 0xFF, 0xFF}), (RDM::SensorReading{2, 256}));
    EXPECT_FALSE(RDM::sensorValue(Bytes{0x01, 0xFF}));

    EXPECT_EQ(RDM::uint32(Bytes{0x00, 0x01, 0x00, 0x00}), 65536u);
    EXPECT_EQ(RDM::uint32(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 0xFFFFFFFFu);
    EXPECT_FALSE(RDM::uint32(Bytes{0x00, 0x01, 0x00}));
}

TEST(RDMParameterData, Text) {
    struct Case {
        Bytes data;
        std::string text;
    };
    const auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    const std::vector<Case> cases = {
        {{0x41, 0x20, 0x00, 0x42}, "A"},
        {{}, ""},
        {bytes("\t Bühne\xC2\xA0"), "Bühne"},                  // tab and no-break space
        {bytes("\xE3\x80\x80Mitte\xE2\x80\x83"), "Mitte"},     // ideographic and em space
        {bytes("Zeile\n"), "Zeile\n"},                         // line breaks stay
        {bytes("a b"), "a b"},
        {{'X', 0xC3}, "X\xEF\xBF\xBD"},                        // cut character repaired
        {bytes("   "), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RDM::text(c.data), c.text);
}

}  // namespace
}  // namespace qv
