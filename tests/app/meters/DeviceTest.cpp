// The configured meter record: defaults, tolerant reading, the connection line, the register
// source it builds, and which serial paths a client may set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/meters/Device.h"
#include "Quorvantis/meters/SerialDevicePath.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusRTUClient.h"
#include "core/modbus/ModbusTCPClient.h"

namespace qv {
namespace {

TEST(Device, DefaultsDescribeAJanitzaMeterOverModbusTCP) {
    const Device a, b;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.name, "UMG 96RM");
    EXPECT_EQ(a.kind, ConnectionKind::tcp);
    EXPECT_EQ(a.host, "192.168.1.100");
    EXPECT_EQ(a.port, 502);
    EXPECT_EQ(a.serialPath, "");
    EXPECT_EQ(a.baudRate, 115200);
    EXPECT_EQ(a.parity, SerialParity::none);
    EXPECT_EQ(a.stopBits, 2);
    EXPECT_EQ(a.unitID, 1);
    EXPECT_DOUBLE_EQ(a.pollInterval, 1.0);
    EXPECT_DOUBLE_EQ(a.timeout, 1.5);
    EXPECT_FALSE(a.autoConnect);
    EXPECT_EQ(a.profileID, "janitza-umg");
    EXPECT_EQ(a.interfaceName, "");
}

TEST(Device, StoredFormRoundTripsWithTheFieldNames) {
    Device d;
    d.name = "UV Bühne";
    d.kind = ConnectionKind::rtu;
    d.serialPath = "/dev/ttyUSB0";
    d.parity = SerialParity::even;
    d.pollInterval = 0.5;
    d.autoConnect = true;
    const auto json = d.toJSON();
    EXPECT_EQ(json.dump().find("{\"id\":\"" + d.id + "\",\"name\":\"UV Bühne\",\"kind\""), 0u);
    EXPECT_EQ(json["kind"], "Modbus RTU (RS485)");
    EXPECT_EQ(json["parity"], "Gerade");
    EXPECT_EQ(json.size(), 15u);
    const auto back = Device::fromJSON(nlohmann::json::parse(json.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

TEST(Device, ReadingIsTolerantOfMissingKeysButNotOfWrongTypes) {
    struct Case {
        const char* json;
        bool readable;
    };
    const Case cases[] = {
        {R"({})", true},
        {R"({"port":null,"name":null})", true},
        {R"({"interfaceName":7})", true},        // read as empty
        {R"({"port":"502"})", false},
        {R"({"port":502.5})", false},
        {R"({"port":502.0})", true},
        {R"({"kind":"Modbus UDP"})", false},
        {R"({"kind":"Demo-Gerät"})", true},
        {R"({"parity":"Even"})", false},
        {R"({"autoConnect":1})", false},
        {R"({"id":"nicht-eine-uuid"})", false},
        {R"({"id":"1f0c2a4b-1111-4222-8333-444455556666"})", true},
        {R"({"unbekannt":[1,2]})", true},
        {R"([1])", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::fromJSON(nlohmann::json::parse(c.json)).has_value(), c.readable) << c.json;

    bool generated = false;
    const auto a = Device::fromJSON(nlohmann::json::object(), &generated);
    EXPECT_TRUE(generated);
    const auto b = Device::fromJSON(nlohmann::json::object());
    EXPECT_NE(a->id, b->id);
    const auto lower = Device::fromJSON(nlohmann::json::parse(R"({"id":"1f0c2a4b-1111-4222-8333-444455556666"})"), &generated);
    EXPECT_FALSE(generated);
    EXPECT_EQ(lower->id, "1F0C2A4B-1111-4222-8333-444455556666");
    EXPECT_EQ(Device::fromJSON(nlohmann::json::parse(R"({"interfaceName":7})"))->interfaceName, "");
}

TEST(Device, ConnectionSummary) {
    Device tcp;
    EXPECT_EQ(tcp.connectionSummary(), "192.168.1.100:502 \u00B7 Adr. 1");
    Device rtu;
    rtu.kind = ConnectionKind::rtu;
    rtu.serialPath = "/dev/cu.usbserial-1";
    EXPECT_EQ(rtu.connectionSummary(), "cu.usbserial-1 \u00B7 115200 Bd \u00B7 Adr. 1");
    rtu.serialPath = "";
    rtu.baudRate = 9600;
    rtu.unitID = 3;
    EXPECT_EQ(rtu.connectionSummary(), "keine Schnittstelle \u00B7 9600 Bd \u00B7 Adr. 3");
    Device demo;
    demo.kind = ConnectionKind::demo;
    EXPECT_EQ(demo.connectionSummary(), "Simulation");
}

TEST(Device, TransportTakesClampedSettings) {
    struct Case {
        int port, unit;
        std::uint16_t wantPort;
        std::uint8_t wantUnit;
    };
    for (const auto& c : {Case{70000, 300, 65535, 255}, Case{-1, -5, 0, 0}, Case{1502, 7, 1502, 7}}) {
        Device d;
        d.port = c.port;
        d.unitID = c.unit;
        auto client = std::dynamic_pointer_cast<ModbusTCPClient>(d.makeTransport());
        ASSERT_TRUE(client);
        EXPECT_EQ(client->port(), c.wantPort);
        EXPECT_EQ(client->unitID(), c.wantUnit);
        EXPECT_FALSE(client->interface());
        EXPECT_FALSE(client->isConnected()) << "nichts wird schon geöffnet";
    }
    Device bound;
    bound.interfaceName = "en7";
    EXPECT_EQ(std::dynamic_pointer_cast<ModbusTCPClient>(bound.makeTransport())->interface(), "en7");

    Device rtu;
    rtu.kind = ConnectionKind::rtu;
    rtu.serialPath = "/dev/ttyUSB3";
    rtu.unitID = 999;
    auto serial = std::dynamic_pointer_cast<ModbusRTUClient>(rtu.makeTransport());
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->path(), "/dev/ttyUSB3");
    EXPECT_EQ(serial->unitID(), 255);
    EXPECT_FALSE(serial->isOpen());

    Device demo;
    demo.kind = ConnectionKind::demo;
    EXPECT_TRUE(std::dynamic_pointer_cast<DemoDevice>(demo.makeTransport()));
}

TEST(SerialDevicePath, OnlySerialDevicesAreAccepted) {
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"/dev/ttyUSB0", true},
        {"/dev/ttyACM1", true},
        {"/dev/ttyS0", true},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1XYZ-if00-port0", true},
        {"/dev/tty", false},
        {"/dev/sda", false},
        {"/etc/passwd", false},
        {"/dev/ttyUSB0/../sda", false},
        {"/dev/tty/../sda", false},
        {"/dev/serial/by-id/", false},
        {"/dev/serial/by-id/..", false},
        {"/dev/serial/by-id/a/b", false},
        {"/dev/serial/by-path/pci-0", false},
        {"dev/ttyUSB0", false},
        {"/dev/cu.usbserial-1", false},
        {"/dev/ttyUSB0\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SerialDevicePath::isSerialDevice(c.path) || std::string_view(c.path).empty(), c.accepted) << c.path;
        EXPECT_EQ(!SerialDevicePath::refusal(c.path).has_value(), c.accepted) << c.path;
    }
    EXPECT_EQ(*SerialDevicePath::refusal("/dev/sda"),
              "Serielle Schnittstelle \u201E/dev/sda\u201C abgelehnt: erlaubt sind nur serielle Geräte unter "
              "/dev/tty\u2026 und /dev/serial/by-id/");
}

}  // namespace
}  // namespace qv
