// The stored web settings: tolerant reading, the written form, the public address, the PIN at rest.
#include "Quorvantis/web/WebConfig.h"
#include "Quorvantis/web/WebPin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

TEST(WebConfig, ReadsEachBadOrMissingFieldAsItsDefaultAndKeepsTheRest) {
    const auto config = WebConfig::fromJSON(nlohmann::json::parse(R"({
        "enabled": true, "port": "8080", "control": "alles", "publicURL": "https://x.example",
        "viewRequiresLogin": "ja", "operatorsPublic": true, "fremd": 1})"));
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(config.port, 8470);
    EXPECT_TRUE(config.allowLAN);  // missing
    EXPECT_EQ(config.control, WebConfig::Control::find);
    EXPECT_EQ(config.publicURL, "https://x.example");
    EXPECT_FALSE(config.viewRequiresLogin);
    EXPECT_TRUE(config.operatorsPublic);

    EXPECT_EQ(WebConfig::fromJSON(nlohmann::json::array({1, 2})), WebConfig{});
    EXPECT_EQ(WebConfig::decoded({'n', 'o'}), WebConfig{});
}

TEST(WebConfig, WritesAllNineKeysInOrderAndReadsItselfBack) {
    WebConfig config;
    config.enabled = true;
    config.port = 9000;
    config.allowLAN = false;
    config.control = WebConfig::Control::full;
    config.pin = "p";
    config.pushSubject = "mailto:a@b";
    const auto bytes = config.encoded();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              R"({"enabled":true,"port":9000,"allowLAN":false,"publicURL":"","control":"full","pin":"p",)"
              R"("viewRequiresLogin":false,"pushSubject":"mailto:a@b","operatorsPublic":false})");
    EXPECT_EQ(WebConfig::decoded(config.encoded()), config);
}

TEST(WebConfig, ControlCasesKeepTheirOrderRawValuesAndLabels) {
    ASSERT_EQ(WebConfig::allControls().size(), 3u);
    EXPECT_EQ(WebConfig::rawValue(WebConfig::allControls()[0]), "view");
    EXPECT_EQ(WebConfig::label(WebConfig::Control::find), "Suchen & Identify / Hellmachen");
    EXPECT_EQ(WebConfig::label(WebConfig::Control::full), "Voller RDM-Zugriff");
    EXPECT_EQ(WebConfig::controlFromRaw("Nur ansehen"), std::nullopt);
}

TEST(WebConfig, PublicAddressAndHost) {
    struct Case {
        const char* typed;
        std::optional<std::string> url;
        const char* host;
    };
    const Case cases[] = {
        {"  https://Show.Example.org:8443/app/ ", "https://Show.Example.org:8443/app", "show.example.org"},
        {"//http://proxy.local//", "http://proxy.local", "proxy.local"},
        {"HTTPS://upper.example", std::nullopt, ""},
        {"show.example.org", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        WebConfig config;
        config.publicURL = c.typed;
        EXPECT_EQ(config.normalizedPublicURL(), c.url) << c.typed;
        EXPECT_EQ(config.publicHost(), c.host) << c.typed;
    }
}

TEST(WebConfig, PortIsClampedWhenBound) {
    WebConfig config;
    config.port = 70000;
    EXPECT_EQ(config.boundPort(), 65535);
    config.port = -3;
    EXPECT_EQ(config.boundPort(), 0);
}

TEST(WebPin, StoredFormIsSaltedAndMatchesOnlyTheSamePin) {
    const auto first = WebPin::storedForm("4711");
    const auto second = WebPin::storedForm("4711");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);  // a new salt each time
    EXPECT_TRUE(WebPin::isStoredForm(*first));
    EXPECT_EQ(first->find("4711"), std::string::npos);
    EXPECT_TRUE(WebPin::matches("4711", *first));
    EXPECT_FALSE(WebPin::matches("4712", *first));
    EXPECT_FALSE(WebPin::matches("", *first));
    // A PIN as typed by an older version is no stored form and never matches as one.
    EXPECT_FALSE(WebPin::isStoredForm("4711"));
    EXPECT_FALSE(WebPin::matches("4711", "4711"));
    EXPECT_FALSE(WebPin::isStoredForm(first->substr(0, first->size() - 1)));
}

}  // namespace
}  // namespace qv
