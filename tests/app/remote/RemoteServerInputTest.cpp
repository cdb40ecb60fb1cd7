// What the server reads of a client's request: the part list of a state request and the setting
// key of a settings write.
#include "Quorvantis/remote/RemoteServerInput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using Item = RemoteServerInput::StateItem;

TEST(RemoteServerInput, StateItemsNameEachPartOnceWithTheHashHeld) {
    struct Case {
        std::string parts;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"health:0123abcd4567ef89,net:-", {{"health", "0123abcd4567ef89"}, {"net", "-"}}},
        {",,,", {}},
        {"", {}},
        {"net", {{"net", ""}}},
        {"net:", {{"net", ""}}},
        {":frei", {{"frei", ""}}},
        {"a:b:c", {{"a", "b:c"}}},
        {"net:abcd,net:-,health", {{"net", "abcd"}, {"health", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteServerInput::stateItems(c.parts), c.items) << c.parts;

    std::string many;
    for (int i = 0; i < 300; ++i) many += "teil" + std::to_string(i) + ":-,";
    const auto items = RemoteServerInput::stateItems(many);
    ASSERT_EQ(items.size(), RemoteServerInput::maxStateItems);
    EXPECT_EQ(items.back().name, "teil255");
}

TEST(RemoteServerInput, ConfigKeyJoinsThePiecesAndDecodesThem) {
    EXPECT_EQ(RemoteServerInput::configKey({"api", "v2", "config", "a", "b"}), "a/b");
    EXPECT_EQ(RemoteServerInput::configKey({"api", "v2", "config", "a%2Fb"}), "a/b");
    EXPECT_EQ(RemoteServerInput::configKey({"api", "v2", "config", "a%zz", "b"}), "a%zz") << "malformed: piece 3 alone";
    EXPECT_EQ(RemoteServerInput::configKey({"api", "v2", "config"}), "");
    EXPECT_EQ(RemoteServerInput::settingsBody(R"({"value":null})"), nlohmann::json({{"value", nullptr}}));
    EXPECT_FALSE(RemoteServerInput::settingsBody("weder noch"));
}

}  // namespace
}  // namespace qv
