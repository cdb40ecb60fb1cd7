// The distributor record's JSON form and the catalogue of distributor types.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/patch/Distro.h"

using qv::Distro;
using qv::DistroType;

TEST(Distro, EmptyObjectReadsAsDefaultsWithFreshID) {
    const auto d = Distro::fromJSON(nlohmann::json::object());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id.size(), 36u);
    EXPECT_EQ(d->name, "");
    EXPECT_EQ(d->typeID, "custom");
    EXPECT_EQ(d->inputAmps, 63.0);
    EXPECT_EQ(d->circuitCount(), 0);
    EXPECT_FALSE(d->parentID || d->meterDevice || d->tovrelindax);
    EXPECT_NE(Distro::fromJSON(nlohmann::json::object())->id, d->id);
    EXPECT_FALSE(Distro::fromJSON(nlohmann::json::array()));
}

TEST(Distro, EachKeyFallsBackOnItsOwn) {
    const auto d = Distro::fromJSON(nlohmann::json::parse(
        R"({"name":"UV 1","han16":"4","inputAmps":null,"schuko":3,"parentID":"kein-uuid",
            "meterDevice":"6f1c2a3b-4d5e-4f60-8172-8394a5b6c7d8","id":17,"extra":true})"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "UV 1");
    EXPECT_EQ(d->han16, 0);
    EXPECT_EQ(d->inputAmps, 63.0);
    EXPECT_EQ(d->schuko, 3);
    EXPECT_FALSE(d->parentID);
    EXPECT_EQ(d->meterDevice, "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8");
}

// A patch file from elsewhere may hold any number: the plan keeps the editor's ranges, so that a
// distributor never asks for billions of circuits.
TEST(Distro, NumbersAreKeptInTheEditorsRanges) {
    struct Case {
        const char* json;
        double inputAmps;
        std::int64_t han16, schuko;
    };
    const Case cases[] = {
        {R"({"inputAmps":125,"han16":8,"schuko":6})", 125, 8, 6},
        {R"({"inputAmps":1e300,"han16":4000000000000,"schuko":1e15})", 630, 32, 48},
        {R"({"inputAmps":-5,"han16":-3,"schuko":-1})", 16, 0, 0},
        {R"({"inputAmps":630,"han16":32,"schuko":48})", 630, 32, 48},
    };
    for (const auto& c : cases) {
        const auto d = Distro::fromJSON(nlohmann::json::parse(c.json));
        ASSERT_TRUE(d) << c.json;
        EXPECT_EQ(d->inputAmps, c.inputAmps) << c.json;
        EXPECT_EQ(d->han16, c.han16) << c.json;
        EXPECT_EQ(d->schuko, c.schuko) << c.json;
    }
}

TEST(Distro, OptionalLinksAreLeftOutAndReadBackEqual) {
    Distro d;
    d.name = "UV 2";
    d.han16 = 4;
    d.notes = "Bühne links";
    const auto json = Distro::toJSON(d);
    EXPECT_FALSE(json.contains("parentID") || json.contains("meterDevice") || json.contains("tovrelindax"));
    EXPECT_EQ(Distro::fromJSON(json), d);
    d.parentID = Distro().id;
    d.tovrelindax = "00:11:22:aa:bb:cc";
    EXPECT_EQ(Distro::fromJSON(Distro::toJSON(d)), d);
    auto other = d;
    other.notes.clear();
    EXPECT_NE(other, d);
}

TEST(DistroType, FindIsExactAndFallsBackToCustom) {
    ASSERT_EQ(DistroType::library().size(), 15u);
    const auto& fourHan = DistroType::find("cee63-4han");
    EXPECT_EQ(fourHan.han16, 4);
    EXPECT_EQ(fourHan.inputAmps, 63);
    EXPECT_EQ(fourHan.name, "CEE 63 A → 4× Han 16 (24 Kreise)");
    for (const char* id : {"CEE63-4HAN", "", "pl999"}) {
        EXPECT_EQ(DistroType::find(id).id, "custom") << id;
        EXPECT_EQ(DistroType::find(id).name, "Eigener Verteiler");
    }
    EXPECT_EQ(DistroType::find("cee32-6schuko").schuko, 6);
}
