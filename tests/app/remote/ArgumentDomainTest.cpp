#include "Quorvantis/remote/ArgumentDomain.h"

#include <gtest/gtest.h>

#include "Quorvantis/base/ClientMode.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using nlohmann::json;

TEST(ArgumentDomain, OldStyleValuesReadAsTheirTypes) {
    const struct {
        std::string text;
        json value;
    } cases[] = {
        {"YES", "YES"},
        {"127.0.0.1:9", "127.0.0.1:9"},
        {R"("mit Leerzeichen \"und\" Zitat")", R"(mit Leerzeichen "und" Zitat)"},
        {"<7b7d0A>", json::binary({0x7b, 0x7d, 0x0a})},
        {R"({ "Verteiler 1" = "aa:bb:cc:dd:ee:ff"; })", {{"Verteiler 1", "aa:bb:cc:dd:ee:ff"}}},
        {"{}", json::object()},
        {"( a, \"b c\", <00> )", json::array({"a", "b c", json::binary({0})})},
        {"<7b7>", "<7b7>"},                  // an odd number of digits is no data: plain text
        {"{ a = b }", "{ a = b }"},          // a missing ";" likewise
    };
    for (const auto& c : cases) {
        const auto parsed = ArgumentDomain::parse({"-k", c.text});
        EXPECT_EQ(parsed["k"], c.value) << c.text;
    }
    EXPECT_EQ(ArgumentDomain::dataText("{}\n"), "<7b7d0a>");
}

TEST(ArgumentDomain, OnlySingleDashPairsBecomeSettings) {
    const auto parsed = ArgumentDomain::parse({"--selftest-x", "-a", "1", "wert", "-b"});
    EXPECT_EQ(parsed, json({{"a", "1"}}));
}

TEST(ArgumentDomain, ValuesOverlayTheStandardSettingsWithoutBeingStored) {
    auto& defaults = UserDefaults::standard();
    defaults.set("server.address", "gespeichert");
    UserDefaults::setArgumentDomain(ArgumentDomain::parse({"-server.address", "127.0.0.1:9", "-client.active", "YES"}));
    EXPECT_EQ(defaults.string("server.address"), "127.0.0.1:9");
    EXPECT_TRUE(defaults.boolValue("client.active"));
    EXPECT_EQ(ClientMode::serverURL(), std::optional<std::string>("http://127.0.0.1:9"));
    EXPECT_EQ(defaults.persistentDomain(defaults.domain()).value_or(json::object())["server.address"], "gespeichert");
    UserDefaults::setArgumentDomain(json::object());
    EXPECT_EQ(defaults.string("server.address"), "gespeichert");
    defaults.remove("server.address");
}

}  // namespace
}  // namespace qv
