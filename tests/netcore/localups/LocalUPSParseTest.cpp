// Readings of a locally attached UPS from NUT variables and from power-supply class entries.
#include "NetCore/localups/LocalUPS.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using qv::LocalUPS;
using qv::UPSStatus;

namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(QV_FIXTURES_DIR) + "/localups/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

TEST(LocalUPSParseNUT, UnitOnBatteryWithLowBattery) {
    const char* text =
        "battery.charge: 64\nbattery.runtime: 1260\ndevice.mfr: EATON\ndevice.model: Ellipse PRO 650\n"
        "ups.status: OB DISCHRG LB\nups.load: 23\ninput.voltage: 0.0\n";
    const UPSStatus status = LocalUPS::parseNUT(text);
    EXPECT_EQ(status.source, UPSStatus::Source::battery);
    EXPECT_EQ(status.battery, UPSStatus::Battery::low);
    EXPECT_EQ(status.charge, 64.0);
    EXPECT_EQ(status.runtimeMinutes, 21.0);
    EXPECT_EQ(status.model, "Ellipse PRO 650");
    EXPECT_EQ(status.load, std::vector<double>{23.0});
    EXPECT_EQ(status.alarms, std::vector<std::string>{"Akku schwach"});
    EXPECT_EQ(status.alarmCount, 1);
}

TEST(LocalUPSParseNUT, StatusFlagsAndValues) {
    struct Case {
        const char* text;
        UPSStatus::Source source;
        UPSStatus::Battery battery;
        std::optional<double> runtime;
        std::size_t alarms;
    } cases[] = {
        {"ups.status: OL CHRG\nbattery.charge: 100\n", UPSStatus::Source::online, UPSStatus::Battery::normal, std::nullopt, 0},
        {"ups.status: OL LB\r\n", UPSStatus::Source::online, UPSStatus::Battery::low, std::nullopt, 1},
        {"ups.status:OB\nbattery.runtime: 1290\n", UPSStatus::Source::battery, UPSStatus::Battery::normal, 21.0, 0},
        {"ups.status: OLD OBX\n", UPSStatus::Source::unknown, UPSStatus::Battery::unknown, std::nullopt, 0},
        {"battery.runtime: -60\n", UPSStatus::Source::unknown, UPSStatus::Battery::unknown, std::nullopt, 0},
        {"battery.runtime: viel\n", UPSStatus::Source::unknown, UPSStatus::Battery::unknown, std::nullopt, 0},
        {"", UPSStatus::Source::unknown, UPSStatus::Battery::unknown, std::nullopt, 0},
        {"Init SSL without certificate database\nkein Doppelpunkt\n: leer\n", UPSStatus::Source::unknown,
         UPSStatus::Battery::unknown, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const UPSStatus status = LocalUPS::parseNUT(c.text);
        EXPECT_EQ(status.source, c.source) << c.text;
        EXPECT_EQ(status.battery, c.battery) << c.text;
        EXPECT_EQ(status.runtimeMinutes, c.runtime) << c.text;
        EXPECT_EQ(status.alarms.size(), c.alarms) << c.text;
    }
    EXPECT_EQ(LocalUPS::parseNUT("battery.charge: 12,5\nups.load: \n").charge, std::nullopt);
    EXPECT_TRUE(LocalUPS::parseNUT("ups.load: x\n").load.empty());
}

TEST(LocalUPSParseNUT, TheClientOutputOfARealUnit) {
    const UPSStatus status = LocalUPS::parseNUT(fixture("nut-eaton-on-battery.txt"));
    EXPECT_EQ(status.source, UPSStatus::Source::battery);
    EXPECT_EQ(status.runtimeMinutes, 21.0);  // 1290 s in whole minutes
    EXPECT_EQ(status.manufacturer, "EATON");
    EXPECT_EQ(status.alarms, std::vector<std::string>{"Akku schwach"});
}

TEST(LocalUPSParsePowerSupply, OnlyUPSAndSystemBatteriesAreReadings) {
    const auto ups = LocalUPS::parsePowerSupply(
        {{"TYPE", "UPS"}, {"STATUS", "Discharging"}, {"CAPACITY", "80"}, {"VOLTAGE_NOW", "12600000"}, {"MODEL_NAME", "UPS HAT"}});
    ASSERT_TRUE(ups.has_value());
    EXPECT_EQ(ups->source, UPSStatus::Source::battery);
    EXPECT_EQ(ups->charge, 80.0);
    EXPECT_EQ(ups->batteryVoltage, 12.6);
    EXPECT_EQ(ups->model, "UPS HAT");

    EXPECT_FALSE(LocalUPS::parsePowerSupply({{"TYPE", "Battery"}, {"SCOPE", "Device"}}).has_value());
    EXPECT_FALSE(LocalUPS::parsePowerSupply({{"TYPE", "Mains"}, {"ONLINE", "1"}}).has_value());
    EXPECT_FALSE(LocalUPS::parsePowerSupply({{"TYPE", "USB"}}).has_value());
    EXPECT_FALSE(LocalUPS::parsePowerSupply({}).has_value());

    const std::pair<const char*, UPSStatus::Source> states[] = {
        {"Discharging", UPSStatus::Source::battery}, {"Charging", UPSStatus::Source::online},
        {"Full", UPSStatus::Source::online},         {"Not charging", UPSStatus::Source::online},
        {"Unknown", UPSStatus::Source::unknown},     {"", UPSStatus::Source::unknown},
    };
    for (const auto& [state, source] : states) {
        const auto reading = LocalUPS::parsePowerSupply({{"TYPE", "Battery"}, {"STATUS", state}, {"CAPACITY", "abc"}});
        ASSERT_TRUE(reading.has_value()) << state;
        EXPECT_EQ(reading->source, source) << state;
        EXPECT_EQ(reading->charge, std::nullopt) << state;
    }
}

TEST(LocalUPSParsePowerSupply, UeventKeysLoseTheirPrefix) {
    const auto keys = LocalUPS::parseUevent("POWER_SUPPLY_TYPE=UPS\nPOWER_SUPPLY_MODEL_NAME=A=B\nDEVTYPE=x\n=leer\nkaputt\n");
    const std::map<std::string, std::string> expected{{"TYPE", "UPS"}, {"MODEL_NAME", "A=B"}, {"DEVTYPE", "x"}};
    EXPECT_EQ(keys, expected);
}
