// A client's write of the push settings: secrets it leaves empty stay on the server, secrets it
// fills replace the server's, and secrets it names as cleared are taken away.
#include "Quorvantis/notify/PushSecrets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/RemoteConfig.h"
#include "platform/Base64.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using json = nlohmann::json;

TEST(PushSecrets, EmptyKeepsFilledReplacesClearedRemoves) {
    const json server = {{"ntfyToken", "alt-ntfy"}, {"pushoverToken", "alt-po"}, {"telegramChat", "4711"},
                         {"webhookURL", "https://hook.example/alt"}, {"enabled", true}};
    const struct {
        const char* what;
        json incoming;
        json expected;
    } cases[] = {
        {"empty and missing secrets keep the server's values",
         {{"ntfyToken", ""}, {"enabled", false}},
         {{"ntfyToken", "alt-ntfy"}, {"pushoverToken", "alt-po"}, {"telegramChat", "4711"},
          {"webhookURL", "https://hook.example/alt"}, {"enabled", false}}},
        {"a typed secret replaces",
         {{"ntfyToken", "neu"}},
         {{"ntfyToken", "neu"}, {"pushoverToken", "alt-po"}, {"telegramChat", "4711"}, {"webhookURL", "https://hook.example/alt"}}},
        {"named secrets are cleared, the list itself is not stored",
         {{"clearedSecrets", {"pushoverToken", "webhookURL", "enabled", 7}}, {"ntfyToken", ""}},
         {{"ntfyToken", "alt-ntfy"}, {"pushoverToken", ""}, {"telegramChat", "4711"}, {"webhookURL", ""}}},
        {"a typed secret wins over its clearing",
         {{"clearedSecrets", {"ntfyToken"}}, {"ntfyToken", "neu"}},
         {{"ntfyToken", "neu"}, {"pushoverToken", "alt-po"}, {"telegramChat", "4711"}, {"webhookURL", "https://hook.example/alt"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(PushSecrets::merge(c.incoming, server), c.expected) << c.what;
    EXPECT_EQ(PushSecrets::merge({{"telegramToken", ""}}, json()), json::object()) << "no server record: nothing invented";
}

TEST(PushSecrets, TheServersCheckOfAClientWriteMergesWithWhatIsStored) {
    const std::string stored = json{{"ntfyToken", "geheim"}, {"ntfyOn", true}}.dump();
    UserDefaults::standard().set("push.v1", json::binary(std::vector<std::uint8_t>(stored.begin(), stored.end())));
    PushSecrets::registerServerMerge();
    const std::string sent = json{{"ntfyToken", ""}, {"ntfyOn", false}}.dump();
    const auto prepared = RemoteConfig::prepared("push.v1", {{"$data", base64Encode(std::string_view(sent))}});
    ASSERT_TRUE(prepared.contains("$data")) << prepared << ": stored in the form it was sent";
    const auto bytes = base64Decode(prepared["$data"].get<std::string>());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(json::parse(bytes->begin(), bytes->end()), (json{{"ntfyToken", "geheim"}, {"ntfyOn", false}}));

    EXPECT_THROW(RemoteConfig::prepared("push.v1", json("{kaputt")), RemoteConfig::Refused);
    EXPECT_FALSE(RemoteConfig::deletable("push.v1")) << "the whole record cannot be deleted by a client";
    RemoteConfig::preparers().erase("push.v1");
    UserDefaults::standard().remove("push.v1");
}

}  // namespace
}  // namespace qv
