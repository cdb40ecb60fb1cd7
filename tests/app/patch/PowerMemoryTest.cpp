// The remembered power per fixture type: its keys, its stored form on a server and the client's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv::power_memory_test {
namespace {

PatchFixture typed(std::string maker, std::string model) {
    PatchFixture f;
    f.manufacturer = std::move(maker);
    f.model = std::move(model);
    return f;
}

class PowerMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::standard().remove(PowerMemory::defaultsKey); }
    void TearDown() override { UserDefaults::standard().remove(PowerMemory::defaultsKey); }
    qvtest::ClientModeGuard server{false};
};

TEST_F(PowerMemoryTest, TypeKeys) {
    struct Case {
        const char* maker;
        const char* model;
        const char* key;
    };
    for (const Case& c : {Case{" Generic ", "PAR 64", "generic|par 64"}, Case{"", "PAR 64", "par 64"},
                          Case{"Generic", "", "generic"}, Case{"  ", "", ""}, Case{"\tGLP", "X5 ", "glp|x5"},
                          Case{"\u00a0Ayrton\u2009", "Khamsin", "ayrton|khamsin"}, Case{"GLP\n", "X5", "glp\n|x5"},
                          Case{"ÖKO LICHT", "ÄRA", "öko licht|ära"}, Case{"A|B", "C", "a|b|c"}}) {
        SCOPED_TRACE(c.maker);
        EXPECT_EQ(PowerMemory::key(typed(c.maker, c.model)), c.key);
    }
}

TEST_F(PowerMemoryTest, RememberRefusesEmptyKeysAndPowersNotAboveZero) {
    const auto par = typed("Generic", "PAR 64");
    EXPECT_FALSE(PowerMemory::power(par)) << "never remembered";
    for (const double watts : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        PowerMemory::remember(par, watts);
    EXPECT_TRUE(PowerMemory::all().empty());
    PowerMemory::remember(typed("", " "), 575);
    EXPECT_TRUE(PowerMemory::all().empty());
    PowerMemory::remember(par, 575);
    EXPECT_EQ(PowerMemory::all(), (std::map<std::string, double>{{"generic|par 64", 575}}));
    EXPECT_EQ(PowerMemory::power(typed(" GENERIC", "par 64 ")), 575.0) << "case and spaces do not matter";
    PowerMemory::remember(par, 600);
    EXPECT_EQ(PowerMemory::power(par), 600.0);
    EXPECT_EQ(UserDefaults::standard().get(PowerMemory::defaultsKey), nlohmann::json({{"generic|par 64", 600}}));
}

TEST_F(PowerMemoryTest, AStoredValueThatIsNoMapOfNumbersReadsEmpty) {
    for (const auto& stored : {nlohmann::json("575"), nlohmann::json({{"a", 1}, {"b", "2"}}), nlohmann::json::array({1})}) {
        UserDefaults::standard().set(PowerMemory::defaultsKey, stored);
        EXPECT_TRUE(PowerMemory::all().empty()) << stored.dump();
    }
}

TEST_F(PowerMemoryTest, AClientHoldsTheServersCopy) {
    UserDefaults::standard().set(PowerMemory::defaultsKey, nlohmann::json({{"local", 1}}));
    qvtest::ClientModeGuard client(true);
    PowerMemory::replaceRemoteValues({});
    EXPECT_TRUE(PowerMemory::all().empty()) << "nothing before the first mirror apply, not the local setting";
    PowerMemory::replaceRemoteValues({{"glp|x5", 700}});
    EXPECT_EQ(PowerMemory::all(), (std::map<std::string, double>{{"glp|x5", 700}}));
    PowerMemory::remember(typed("Robe", "Spiider"), 550);
    EXPECT_EQ(PowerMemory::power(typed("robe", "spiider")), 550.0) << "visible at once";
    EXPECT_EQ(UserDefaults::standard().get(PowerMemory::defaultsKey), nlohmann::json({{"local", 1}}))
        << "a client writes nothing locally";
    PowerMemory::replaceRemoteValues({});
}

}  // namespace
}  // namespace qv::power_memory_test
