// Which paired device an update push goes to, and the build number of a version text.
#include "Quorvantis/updates/LocalUpdate.h"
#include "Quorvantis/updates/UpdatePush.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Kind = PairingStore::Kind;

const std::string pushIDA = "0123456789abcdef0123456789abcdef";
const std::string pushIDB = "fedcba9876543210fedcba9876543210";

TEST(UpdatePush, ResolvesOneTargetOrSaysWhyNot) {
    const std::map<std::string, PairingStore::Info> servers{{pushIDA, {"Pi5", "100.81.24.29:8470"}},
                                                            {"0123ffff" + pushIDA.substr(8), {"", "10.0.0.9:8470"}}};
    const std::map<std::string, PairingStore::Info> bridges{{pushIDB, {"Sensor Bühne", "sensor.local"}}};
    struct Case {
        std::string text;
        bool found;
        std::string expected;  // the device, or the failure message
    };
    const std::vector<Case> cases{
        {pushIDA, true, pushIDA},
        {" 0123-4567\t", true, pushIDA},
        {"PI5", true, pushIDA},
        {"100.81.24.29", true, pushIDA},
        {"100.81.24.29:8470", true, pushIDA},
        {"fedc", true, pushIDB},
        {"sensor bühne", true, pushIDB},
        {"SENSOR.LOCAL", true, pushIDB},
        {"100.81.24", false,
         "Ziel „100.81.24“ nicht gekoppelt – am Rechner einmal koppeln (Einstellungen → Server bzw. Bridges)"},
        {"fed", false,
         "Ziel „fed“ nicht gekoppelt – am Rechner einmal koppeln (Einstellungen → Server bzw. Bridges)"},
        {"0123", false, "Ziel „0123“ nicht eindeutig: Pi5 (0123-4567), 10.0.0.9:8470 (0123-ffff)"},
        {" \t", false, "Ziel fehlt (--ziel <Name oder Geräte-ID>)"},
    };
    for (const auto& c : cases) {
        const auto result = UpdatePush::resolve(c.text, servers, bridges);
        if (c.found) {
            ASSERT_TRUE(std::holds_alternative<UpdatePush::Target>(result))
                << c.text << ": " << std::get<UpdatePush::Failure>(result).message;
            EXPECT_EQ(std::get<UpdatePush::Target>(result).device, c.expected) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<UpdatePush::Failure>(result)) << c.text;
            EXPECT_EQ(std::get<UpdatePush::Failure>(result).message, c.expected) << c.text;
        }
    }
    const auto bridge = std::get<UpdatePush::Target>(UpdatePush::resolve("sensor.local", servers, bridges));
    EXPECT_EQ(bridge, (UpdatePush::Target{Kind::bridge, pushIDB, "Sensor Bühne", "sensor.local"}));
}

TEST(LocalUpdate, BuildNumberOfAVersionText) {
    const std::vector<std::pair<std::string, long long>> cases{
        {"1.3.0 (205)", 205}, {"206", 206}, {"–", 0}, {"", 0}, {"1.0 (beta)", 0}, {"(7) 1.0 (8)", 8},
        {")1(", 0}, {"+12", 12}, {"-3", -3}, {"+-3", 0}, {"2.0 ( 9)", 0},
    };
    for (const auto& [text, build] : cases) EXPECT_EQ(LocalUpdate::build(text), build) << text;
}

}  // namespace
}  // namespace qv
