// The JSON form of the board readings: round trips, optional keys, and the documents that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <variant>

#include "BoardFixtures.h"
#include "BoardPacketDecoder.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "platform/Clock.h"

namespace T = qv::Tovrelindax;
using nlohmann::json;

namespace {

class TovrelindaxReadingsJSON : public ::testing::Test {
protected:
    qv::FakeClock fake{qv::Clock::WallTime(std::chrono::milliseconds(1'700'000'000'250))};
    qv::ScopedClock use{fake};

    T::Rack fullRack() {
        using namespace boardtest;
        auto rack = std::get<T::Rack>(T::parse(
            hex(rackHead() + rackStatusAndHost + rackBlockA + rackBlockB + rackBlockC + rackBlockD), "fe80::7"));
        rack.scopeID = 3;
        rack.interfaceName = "eth0";
        return rack;
    }
    T::MonitoringData reading(int version) {
        return std::get<T::MonitoringData>(T::parse(boardtest::hex(boardtest::monitoringPacket(version)), "x"));
    }
};

TEST_F(TovrelindaxReadingsJSON, RoundTripsEveryType) {
    const T::Rack rack = fullRack();
    EXPECT_EQ(T::rackFromJSON(json::parse(T::toJSON(rack).dump())), rack);
    const T::Rack bare = std::get<T::Rack>(T::parse(boardtest::hex(boardtest::rackHead()), "fe80::7"));
    EXPECT_EQ(T::rackFromJSON(json::parse(T::toJSON(bare).dump())), bare);
    for (int version : {1, 2, 3}) {
        const auto data = reading(version);
        EXPECT_EQ(T::monitoringDataFromJSON(json::parse(T::toJSON(data).dump())), data) << version;
        EXPECT_EQ(T::channelFromJSON(T::toJSON(data.channels[0])), data.channels[0]);
        EXPECT_EQ(T::outputModuleFromJSON(T::toJSON(data.modules[0])), data.modules[0]);
        EXPECT_EQ(T::namedFromJSON(T::toJSON(data.breakers.at("MCCB"))), data.breakers.at("MCCB"));
    }
}

TEST_F(TovrelindaxReadingsJSON, KeysAndForms) {
    const json rack = T::toJSON(fullRack());
    EXPECT_EQ(rack.size(), 29u);
    EXPECT_DOUBLE_EQ(rack["lastSeen"].get<double>(), 1'700'000'000.25);  // seconds since 1970
    EXPECT_EQ(rack["mccb"], 1);
    EXPECT_EQ(rack["voltageLL"], json::array({230.0, 230.0, 230.0}));

    T::Monitoring plain;
    plain.status = T::Status::critical;
    plain.value = 1.5;
    const json m = T::toJSON(plain);
    EXPECT_EQ(m, json::parse(R"({"enabled":false,"status":6,"value":1.5})"));
    EXPECT_EQ(T::monitoringFromJSON(m), plain);

    const json data = T::toJSON(reading(2));
    EXPECT_EQ(data["breakers"].size(), 7u);
    EXPECT_EQ(data["inputs"]["InputLeakage"]["monitoring"]["inUse"], 5.0);
    EXPECT_EQ(data["channels"][0]["ledFlags"], 3);
    EXPECT_EQ(data["modules"][0]["connectors"][0]["markers"], json::array({"a", "b", ""}));
}

TEST_F(TovrelindaxReadingsJSON, MissingOptionalsReadAsNoneAndUnknownKeysAreIgnored) {
    json rack = T::toJSON(fullRack());
    rack.erase("frequency");
    rack.erase("mccb");
    rack["somethingNew"] = "ignored";
    const auto back = T::rackFromJSON(rack);
    EXPECT_FALSE(back.frequency);
    EXPECT_FALSE(back.mccb);
    EXPECT_EQ(back.powerFactor, 0.5);
}

TEST_F(TovrelindaxReadingsJSON, NonFiniteReadingsTravel) {
    T::Rack rack = fullRack();
    rack.voltageLL[1] = std::numeric_limits<double>::quiet_NaN();
    rack.frequency = std::numeric_limits<double>::infinity();
    const auto back = T::rackFromJSON(json::parse(T::toJSON(rack).dump()));
    EXPECT_TRUE(std::isnan(back.voltageLL[1]));
    EXPECT_EQ(back.frequency, std::numeric_limits<double>::infinity());
}

TEST_F(TovrelindaxReadingsJSON, BrokenDocumentsFailWhole) {
    const json rack = T::toJSON(fullRack());
    const json data = T::toJSON(reading(2));
    const struct {
        const char* name;
        json document;
        bool isRack;
    } cases[] = {
        {"rack without xSystemType", [&] { json j = rack; j.erase("xSystemType"); return j; }(), true},
        {"rack: text as number", [&] { json j = rack; j["name"] = 5; return j; }(), true},
        {"rack: optional of the wrong kind", [&] { json j = rack; j["frequency"] = "50"; return j; }(), true},
        {"rack: fraction for an integer", [&] { json j = rack; j["eventCount"] = 1.5; return j; }(), true},
        {"rack: null for a required key", [&] { json j = rack; j["ipv4"] = nullptr; return j; }(), true},
        {"rack: no object", json::array(), true},
        {"status 7", [&] { json j = data; j["channels"][0]["current"]["status"] = 7; return j; }(), false},
        {"status -1", [&] { json j = data; j["breakers"]["MCCB"]["monitoring"]["status"] = -1; return j; }(), false},
        {"status as text", [&] { json j = data; j["channels"][1]["relay"]["status"] = "1"; return j; }(), false},
        {"input without label", [&] { json j = data; j["inputs"]["L1_Current"].erase("name"); return j; }(), false},
        {"marker of the wrong kind",
         [&] { json j = data; j["modules"][0]["connectors"][0]["markers"][1] = 2; return j; }(), false},
        {"channel list item no object", [&] { json j = data; j["channels"][1] = 3; return j; }(), false},
        {"time as text", [&] { json j = data; j["time"] = "gestern"; return j; }(), false},
        {"breakers as list", [&] { json j = data; j["breakers"] = json::array(); return j; }(), false},
    };
    for (const auto& c : cases) {
        if (c.isRack) EXPECT_THROW(T::rackFromJSON(c.document), std::runtime_error) << c.name;
        else EXPECT_THROW(T::monitoringDataFromJSON(c.document), std::runtime_error) << c.name;
    }
}

}  // namespace
