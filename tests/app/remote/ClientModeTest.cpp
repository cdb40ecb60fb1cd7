#include "Quorvantis/base/ClientMode.h"

#include <gtest/gtest.h>

#include "platform/UserDefaults.h"

namespace qv {
namespace {

TEST(ClientModeNormalize, TurnsTypedAddressesIntoBaseURLs) {
    struct Case {
        const char* typed;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"server", "http://server:8470"},
        {"  10.0.0.5 \n", "http://10.0.0.5:8470"},
        {"http://server:8470/pfad?x=1#oben", "http://server:8470"},
        {"http://server:9000", "http://server:9000"},
        {"https://server.local", "https://server.local"},
        {"HTTPS://Server.local:8443/", "https://Server.local:8443"},
        {"http://[fe80::1]/", "http://[fe80::1]:8470"},
        {"ftp://server", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"http://", std::nullopt},
        {"http://:8470", std::nullopt},
        {"http://server:port", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ClientMode::normalize(c.typed), c.url) << c.typed;
}

// Each test decides again from the settings and leaves no decision behind.
class ClientModeDecision : public ::testing::Test {
protected:
    ClientModeDecision() { reset(); }
    ~ClientModeDecision() override { reset(); }
    static void reset() {
        ClientMode::setActiveForTests(std::nullopt);
        ClientMode::setOverrideURL(std::nullopt);
        UserDefaults::standard().remove("client.active");
        UserDefaults::standard().remove("server.address");
    }
};

TEST_F(ClientModeDecision, NeedsTheSwitchAndAUsableAddressAndStaysFixed) {
    UserDefaults::standard().set("client.active", true);
    UserDefaults::standard().set("server.address", "ftp://x");
    EXPECT_FALSE(ClientMode::active());
    UserDefaults::standard().set("server.address", "server");
    EXPECT_FALSE(ClientMode::active());  // decided at the first query

    ClientMode::setActiveForTests(std::nullopt);
    EXPECT_TRUE(ClientMode::active());
    UserDefaults::standard().set("client.active", false);
    EXPECT_TRUE(ClientMode::active());
}

TEST_F(ClientModeDecision, OverrideTakesThePlaceOfTheStoredAddress) {
    UserDefaults::standard().set("server.address", "server");
    EXPECT_EQ(ClientMode::serverURL(), "http://server:8470");
    ClientMode::setOverrideURL("https://anderer:9443");
    EXPECT_EQ(ClientMode::serverURL(), "https://anderer:9443");
}

TEST_F(ClientModeDecision, OverrideIsABaseURLAndEndsWithItsOperation) {
    UserDefaults::standard().set("server.address", "server");
    {
        ScopedServerOverride pairing("http://kopplung:8470/api/v2/state?parts=x#y");
        EXPECT_EQ(ClientMode::serverURL(), "http://kopplung:8470") << "no path reaches every request";
        {
            ScopedServerOverride refused("file:///etc/passwd");
            EXPECT_EQ(ClientMode::serverURL(), "http://server:8470") << "an unusable override is none";
        }
        EXPECT_EQ(ClientMode::serverURL(), "http://kopplung:8470");
    }
    EXPECT_EQ(ClientMode::overrideURL(), std::nullopt);
    EXPECT_EQ(ClientMode::serverURL(), "http://server:8470");
}

}  // namespace
}  // namespace qv
