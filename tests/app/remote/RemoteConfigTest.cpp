#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/ConfigTransfer.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/remote/StoreMirror.h"

namespace qv {
namespace {

using nlohmann::json;

TEST(RemoteConfigWritable, ProtectedAndForeignKeysAreRefused) {
    struct Case {
        std::string key;
        bool writable;
    };
    const Case cases[] = {
        {"limits.v1", true},
        {"network.v1", true},
        {"alarms.1234", true},
        {"web.vapid", false},
        {"web.sessions.v2", false},
        {"web.push.channels", false},
        {"client.tokens", false},
        {"server.address", false},
        {"clock.fromClients", false},  // the owner's gate for setting the clock from a client
        {"NSWindow Frame main", false},  // left out by the configuration transfer
        {"sound.enabled", false},
        {"legacy.migrated", false},
        {std::string(199, 'a'), true},
        {std::string(200, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteConfig::writable(c.key), c.writable) << c.key;
    EXPECT_TRUE(ConfigTransfer::include("detailTab2"));
    EXPECT_FALSE(ConfigTransfer::include("detailTab"));
}

TEST(RemoteConfigApplied, RunsEveryMatchingApplierInRegistrationOrder) {
    auto& list = RemoteConfig::appliers();
    const auto saved = list;
    list.clear();
    std::vector<std::string> ran;
    list.emplace_back("network.", [&](const std::string& key) { ran.push_back("a:" + key); });
    list.emplace_back("limits.v1", [&](const std::string&) { ran.push_back("b"); });
    list.emplace_back("network.v1", [&](const std::string& key) { ran.push_back("c:" + key); });
    EXPECT_TRUE(RemoteConfig::applied("network.v1"));
    EXPECT_EQ(ran, (std::vector<std::string>{"a:network.v1", "c:network.v1"}));
    ran.clear();
    EXPECT_FALSE(RemoteConfig::applied("alarms.1"));
    EXPECT_TRUE(ran.empty());
    list = saved;
}

TEST(RemoteStateJSONCoder, NonFiniteNumbersTravelAsTextAndKeysAreSorted) {
    const json value = {{"b", std::numeric_limits<double>::infinity()},
                        {"a", {-std::numeric_limits<double>::infinity(), std::nan(""), 1.5}}};
    const auto bytes = RemoteStateJSON::encode(value);
    EXPECT_EQ(bytes, R"({"a":["-inf","nan",1.5],"b":"inf"})");
    const auto back = RemoteStateJSON::decode(bytes);
    EXPECT_EQ(RemoteStateJSON::number(back["b"]), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(*RemoteStateJSON::number(back["a"][1])));
    EXPECT_FALSE(RemoteStateJSON::number(json("unendlich")));
    EXPECT_THROW(RemoteStateJSON::decode("{"), RemoteDecodingError);
}

struct Counter {
    double count = 0;
    json toJSON() const { return {{"count", count}}; }
    static std::optional<Counter> fromJSON(const json& j) {
        if (!j.is_object() || !j.contains("count")) return std::nullopt;
        const auto n = RemoteStateJSON::number(j["count"]);
        if (!n) return std::nullopt;
        return Counter{*n};
    }
};

TEST(StoreMirrorPart, SnapshotsAndAppliesOnlyWhatDecodes) {
    Counter server{std::numeric_limits<double>::infinity()};
    std::vector<double> applied;
    auto mirror = std::make_shared<StoreMirror<Counter>>(
        "zaehler", 2.0, [&] { return server; }, [&](const Counter& c) { applied.push_back(c.count); });
    RemoteRegistry::registerMirror(mirror);
    EXPECT_EQ(RemoteRegistry::mirrors().at("zaehler"), mirror);
    EXPECT_EQ(mirror->remoteSnapshot(), R"({"count":"inf"})");
    mirror->applyRemote(R"({"count":3})");
    EXPECT_THROW(mirror->applyRemote(R"({"anders":3})"), RemoteDecodingError);
    EXPECT_THROW(mirror->applyRemote("kaputt"), RemoteDecodingError);
    EXPECT_EQ(applied, std::vector<double>{3});

    auto replacement = std::make_shared<StoreMirror<Counter>>(
        "zaehler", 5.0, [&] { return server; }, [](const Counter&) {});
    RemoteRegistry::registerMirror(replacement);
    EXPECT_EQ(RemoteRegistry::mirrors().at("zaehler")->remoteInterval(), 5.0);
    RemoteRegistry::mirrors().erase("zaehler");
}

}  // namespace
}  // namespace qv
