// The board packets: hand-made fixtures read by the parser and by an independent decoder written
// from the wire tables; both must agree on every packet and every cut of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "BoardFixtures.h"
#include "BoardPacketDecoder.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "platform/Clock.h"

namespace T = qv::Tovrelindax;
using boardtest::Decoded;
using boardtest::Failure;
using boardtest::hex;

namespace {

class TovrelindaxParse : public ::testing::Test {
protected:
    qv::FakeClock fake;
    qv::ScopedClock use{fake};

    Decoded independent(const std::vector<std::uint8_t>& bytes) {
        return boardtest::Decoder(bytes, fake.now()).run("fe80::1");
    }

    // The parser's view in the decoder's terms.
    static Decoded parsed(const std::vector<std::uint8_t>& bytes) {
        try {
            auto response = T::parse(bytes, "fe80::1");
            if (auto* rack = std::get_if<T::Rack>(&response)) return *rack;
            if (auto* data = std::get_if<T::MonitoringData>(&response)) return *data;
            const auto& other = std::get<T::Other>(response);
            return boardtest::OtherPacket{other.type, other.commandID};
        } catch (const T::ParseError& error) {
            const auto kind = error.kind() == T::ParseError::Kind::badType          ? Failure::badType
                              : error.kind() == T::ParseError::Kind::unknownVersion ? Failure::unknownVersion
                                                                                     : Failure::tooShort;
            return Failure{kind, error.value()};
        }
    }

    static std::string describe(const Decoded& d) {
        if (std::holds_alternative<T::Rack>(d)) return "rack";
        if (std::holds_alternative<T::MonitoringData>(d)) return "monitoring";
        if (auto* o = std::get_if<boardtest::OtherPacket>(&d)) return "other " + std::to_string(o->type);
        const auto& f = std::get<Failure>(d);
        return "failure " + std::to_string(f.kind) + " " + std::to_string(f.value);
    }

    static void expectSame(const Decoded& expected, const Decoded& actual, const std::string& context) {
        ASSERT_EQ(expected.index(), actual.index()) << context << ": " << describe(expected) << " / " << describe(actual);
        if (auto* rack = std::get_if<T::Rack>(&expected)) {
            EXPECT_EQ(*rack, std::get<T::Rack>(actual)) << context;
        }
        if (auto* data = std::get_if<T::MonitoringData>(&expected)) {
            EXPECT_EQ(*data, std::get<T::MonitoringData>(actual)) << context;
        }
        if (auto* other = std::get_if<boardtest::OtherPacket>(&expected)) {
            EXPECT_EQ(other->type, std::get<boardtest::OtherPacket>(actual).type) << context;
            EXPECT_EQ(other->id, std::get<boardtest::OtherPacket>(actual).id) << context;
        }
        if (auto* failure = std::get_if<Failure>(&expected)) {
            EXPECT_EQ(failure->kind, std::get<Failure>(actual).kind) << context;
            EXPECT_EQ(failure->value, std::get<Failure>(actual).value) << context;
        }
    }

    // The whole packet and every cut of it give the same answer from both readers.
    void expectAgreement(const std::string& name, const std::vector<std::uint8_t>& packet) {
        for (std::size_t length = 0; length <= packet.size(); ++length) {
            const std::vector<std::uint8_t> cut(packet.begin(), packet.begin() + static_cast<long>(length));
            expectSame(independent(cut), parsed(cut), name + " cut at " + std::to_string(length));
        }
    }
};

TEST_F(TovrelindaxParse, EveryFixtureAndEveryCutAgreesWithTheIndependentDecoder) {
    using namespace boardtest;
    const struct {
        const char* name;
        std::string hex;
    } fixtures[] = {
        {"rack v1 short", rackHead("01 00")},
        {"rack v2 short", rackHead("02 00")},
        {"rack v3 full", rackHead() + rackStatusAndHost + rackBlockA + rackBlockB + rackBlockC + rackBlockD},
        {"rack v3 block B only", rackHead() + rackStatusAndHost + rackBlockB},
        {"rack v3 block D only", rackHead() + rackStatusAndHost + rackBlockD},
        {"monitoring v1", monitoringPacket(1)},
        {"monitoring v2", monitoringPacket(2)},
        {"monitoring v3", monitoringPacket(3)},
        {"monitoring v0 short form", "01 00 00 07 01 00 00 00  00 00" + repeated(" 42 00" + record(1), 7) +
                                         repeated(" 4c 00" + record(1), 12) + " 00"},
        {"other type 30", "01 03 00 1e 0a 00 00 00 ff ff"},
    };
    for (const auto& fixture : fixtures) expectAgreement(fixture.name, hex(fixture.hex));
}

TEST_F(TovrelindaxParse, HeaderFailures) {
    const struct {
        const char* hex;
        Failure::Kind kind;
        int value;
    } cases[] = {
        {"", Failure::tooShort, 0},
        {"01", Failure::tooShort, 0},
        {"02", Failure::unknownVersion, 2},
        {"00 03 00 00", Failure::unknownVersion, 0},
        {"01 03", Failure::tooShort, 0},
        {"01 03 00", Failure::tooShort, 0},
        {"01 04 00 00 00 1a 2b 3c 4d 5e", Failure::unknownVersion, 4},  // before the MAC is read
        {"01 00 00 00", Failure::unknownVersion, 0},
        {"01 03 00 07 01 02 03", Failure::tooShort, 0},  // command id cut
    };
    for (const auto& c : cases) {
        const auto actual = parsed(hex(c.hex));
        ASSERT_TRUE(std::holds_alternative<Failure>(actual)) << c.hex;
        EXPECT_EQ(std::get<Failure>(actual).kind, c.kind) << c.hex;
        EXPECT_EQ(std::get<Failure>(actual).value, c.value) << c.hex;
    }
}

TEST_F(TovrelindaxParse, RackFieldsAsAnnounced) {
    using namespace boardtest;
    const auto full = std::get<T::Rack>(T::parse(
        hex(rackHead() + rackStatusAndHost + rackBlockA + rackBlockB + rackBlockC + rackBlockD), "fe80::7"));
    EXPECT_EQ(full.mac, "001a2b3c4d5e");
    EXPECT_EQ(full.ipv4, "192.168.1.10");
    EXPECT_EQ(full.ipv6, "fe80::7");
    EXPECT_EQ(full.scopeID, 0u);
    EXPECT_EQ(full.interfaceName, "");
    EXPECT_TRUE(full.dhcp);
    EXPECT_EQ(full.name, "Board");
    EXPECT_EQ(full.eventCount, 5);
    EXPECT_FALSE(full.onMains);
    EXPECT_EQ(full.remainingOnBattery, 300);
    EXPECT_EQ(full.batteryState, 0x1234);
    EXPECT_EQ(full.buildVersion, "1.2");
    EXPECT_EQ(full.overallStatus, 2);
    EXPECT_EQ(full.hostname, "host");
    EXPECT_EQ(full.voltageLL, (std::vector<double>{230, 230, 230}));
    EXPECT_EQ(full.currents, (std::vector<double>{16, 16, 16, 16}));
    EXPECT_EQ(full.frequency, 50.0);
    EXPECT_EQ(full.powerFactor, 0.5);
    EXPECT_EQ(full.temperature, 25.0);
    EXPECT_EQ(full.batteryLevel, 100);
    EXPECT_EQ(full.mccb, 1);
    EXPECT_EQ(full.xSystemType, "TN");
    EXPECT_EQ(full.lastSeen, fake.now());

    // Ends after the build version: the rest keeps its defaults.
    const auto bare = std::get<T::Rack>(T::parse(hex(rackHead()), "fe80::7"));
    EXPECT_EQ(bare.overallStatus, 0);
    EXPECT_EQ(bare.hostname, "");
    EXPECT_TRUE(bare.voltageLL.empty());
    EXPECT_TRUE(bare.currents.empty());
    EXPECT_FALSE(bare.frequency || bare.powerFactor || bare.temperature || bare.batteryLevel || bare.mccb);
    EXPECT_EQ(bare.xSystemType, "");

    // Versions 1 to 3 read the same layout.
    for (const char* version : {"01 00", "02 00"}) {
        auto other = std::get<T::Rack>(T::parse(hex(rackHead(version)), "fe80::7"));
        EXPECT_NE(other.udpVersion, bare.udpVersion);
        other.udpVersion = bare.udpVersion;
        EXPECT_EQ(other, bare) << version;
    }

    // Without the battery block: on mains, nothing left; the battery word is still read.
    std::string noBattery = rackHead();
    const std::string withBattery = " 01 00 2c 01 00 00  34 12";
    noBattery.replace(noBattery.find(withBattery), withBattery.size(), " 00  34 12");
    const auto mains = std::get<T::Rack>(T::parse(hex(noBattery), "fe80::7"));
    EXPECT_TRUE(mains.onMains);
    EXPECT_EQ(mains.remainingOnBattery, 0);
    EXPECT_EQ(mains.batteryState, 0x1234);

    // 13 to 31 bytes after the host name: block B only.
    const auto onlyB = std::get<T::Rack>(T::parse(hex(rackHead() + rackStatusAndHost + rackBlockB), "x"));
    EXPECT_TRUE(onlyB.voltageLL.empty());
    EXPECT_FALSE(onlyB.frequency);
    EXPECT_EQ(onlyB.powerFactor, 0.5);
}

TEST_F(TovrelindaxParse, SecondInterfaceRecordCutShortFailsForTwentyToTwentyThreeBytes) {
    using namespace boardtest;
    const std::string head = rackHead() + rackStatusAndHost + rackBlockA + rackBlockB;
    for (int extra = 20; extra <= 23; ++extra) {
        const auto result = parsed(hex(head + repeated(" 00", extra)));
        ASSERT_TRUE(std::holds_alternative<Failure>(result)) << extra;
        EXPECT_EQ(std::get<Failure>(result).kind, Failure::tooShort);
    }
    // 19 bytes are no second interface record: they start the system-type text.
    EXPECT_TRUE(std::holds_alternative<T::Rack>(parsed(hex(head + repeated(" 00", 19)))));
}

TEST_F(TovrelindaxParse, MonitoringShortAndFullForms) {
    using namespace boardtest;
    const auto v1 = std::get<T::MonitoringData>(T::parse(hex(monitoringPacket(1)), "x"));
    ASSERT_EQ(v1.channels.size(), 2u);
    EXPECT_EQ(v1.channels[0].name, "A1");
    EXPECT_EQ(v1.channels[0].relay, T::Monitoring{});
    EXPECT_EQ(v1.channels[0].breakerRemote, T::Monitoring{});
    EXPECT_FALSE(v1.channels[0].current.inUse || v1.channels[0].current.hardMax || v1.channels[0].current.hardCrit);
    EXPECT_TRUE(v1.channels[0].locating());
    EXPECT_EQ(v1.channels[1].current.status, T::Status::notValid);  // raw 9
    EXPECT_EQ(v1.channels[1].current.value, -2.0);
    EXPECT_EQ(v1.sourceName, "");
    EXPECT_EQ(v1.inputs.size(), 12u);
    EXPECT_FALSE(v1.input("InputLeakage"));
    EXPECT_EQ(v1.input("L1_Current"), 10.0);
    EXPECT_EQ(v1.breakers.size(), 7u);
    EXPECT_EQ(v1.time, fake.now());
    ASSERT_EQ(v1.modules.size(), 1u);
    EXPECT_EQ(v1.modules[0].number, 4);
    ASSERT_EQ(v1.modules[0].connectors.size(), 1u);
    EXPECT_EQ(v1.modules[0].connectors[0].connectorName, "CEE");
    EXPECT_EQ(v1.modules[0].connectors[0].markers, (std::vector<std::string>{"a", "b", ""}));

    const auto v2 = std::get<T::MonitoringData>(T::parse(hex(monitoringPacket(2)), "x"));
    EXPECT_EQ(v2.inputs.size(), 21u);
    EXPECT_EQ(v2.sourceName, "Src");
    EXPECT_EQ(v2.input("InputLeakage"), 10.0);
    EXPECT_EQ(v2.channels[0].relay.hardCrit, 30.0);
    EXPECT_EQ(v2.channels[1].current.value, 1.5);  // type 5: eight bytes each
    EXPECT_EQ(v2.channels[1].current.hardCrit, 1.5);
}

TEST_F(TovrelindaxParse, MonitoringRecordAndModuleFailures) {
    using namespace boardtest;
    std::string badType = monitoringPacket(1);
    badType.replace(badType.find(" 00 09 04"), 9, " 00 09 06");
    const auto bad = parsed(hex(badType));
    ASSERT_TRUE(std::holds_alternative<Failure>(bad));
    EXPECT_EQ(std::get<Failure>(bad).kind, Failure::badType);
    EXPECT_EQ(std::get<Failure>(bad).value, 6);

    // No module-count byte: short. A count of 0 ends the packet; later bytes are ignored.
    const std::string body = monitoringPacket(1, " 00");
    const auto withoutCount = parsed(hex(body.substr(0, body.size() - 3)));
    ASSERT_TRUE(std::holds_alternative<Failure>(withoutCount));
    EXPECT_EQ(std::get<Failure>(withoutCount).kind, Failure::tooShort);
    const auto none = std::get<T::MonitoringData>(T::parse(hex(body + " ff ff ff"), "x"));
    EXPECT_TRUE(none.modules.empty());
}

TEST_F(TovrelindaxParse, OtherTypesCarryTypeAndCommandID) {
    for (const char* type : {"1e", "05", "ff"}) {
        const auto response = T::parse(hex(std::string("01 03 00 ") + type + " 0a 00 00 00"), "x");
        const auto& other = std::get<T::Other>(response);
        EXPECT_EQ(other.type, std::stoi(type, nullptr, 16));
        EXPECT_EQ(other.commandID, 10u);
    }
}

}  // namespace
