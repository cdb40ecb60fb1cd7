// Connector ratings of feeds and their stored form.
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "tests/support/BoardReadings.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/UserDefaults.h"

using qv::ConnectorStore;
using qv::PowerConnector;

namespace {

void storeConnectors(const std::string& text) {
    qv::UserDefaults::standard().setData(ConnectorStore::key, qv::UserDefaults::Bytes(text.begin(), text.end()));
}

nlohmann::json storedConnectors() {
    const auto bytes = qv::UserDefaults::standard().data(ConnectorStore::key);
    return bytes ? nlohmann::json::parse(bytes->begin(), bytes->end()) : nlohmann::json();
}

}  // namespace

TEST(ConnectorStore, RatingsOfCatalogueCustomAndBoardFeeds) {
    storeConnectors("{}");
    ConnectorStore store;
    store.set("meter:A", PowerConnector::find("cee63"));
    auto r = store.rating("meter:A");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "CEE 63 A");
    EXPECT_EQ(r->amps, 63);
    EXPECT_FALSE(r->reported);
    EXPECT_EQ(storedConnectors()["meter:A"], nlohmann::json::parse(R"({"connector":"cee63","amps":63.0})"));

    store.setEntries({{"meter:A", {"cee63", 50}}, {"meter:B", {"custom", 45.7}}, {"meter:C", {"custom", 0}}});
    EXPECT_EQ(store.rating("meter:A")->amps, 50);
    EXPECT_EQ(store.rating("meter:B")->name, "45 A");
    EXPECT_FALSE(store.rating("meter:C"));
    EXPECT_FALSE(store.rating("meter:D"));
    EXPECT_FALSE(PowerConnector::find("custom"));

    auto& boards = qv::TovrelindaxStore::shared().racks;
    boards.clear();
    qv::TovrelindaxStore::RackState board;
    board.rack.mac = "00:11:22:33:44:55";
    board.data = qv::test::boardReading({{"SourceCapacity", 125}});
    boards.push_back(board);
    r = store.rating("rack:00:11:22:33:44:55");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "125 A (vom Verteiler)");
    EXPECT_TRUE(r->reported);
    store.set("rack:00:11:22:33:44:55", PowerConnector::find("cee32"));
    EXPECT_EQ(store.rating("rack:00:11:22:33:44:55")->name, "CEE 32 A");
    store.set("rack:00:11:22:33:44:55", std::nullopt);
    EXPECT_TRUE(store.rating("rack:00:11:22:33:44:55")->reported);
    EXPECT_FALSE(store.rating("rack:00:11:22:33:44:AA"));
    // A capacity or rating that is not finite judges no load.
    boards[0].data->inputs["SourceCapacity"].monitoring.value = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(store.rating("rack:00:11:22:33:44:55"));
    store.setEntries({{"meter:E", {"custom", std::numeric_limits<double>::infinity()}}});
    EXPECT_FALSE(store.rating("meter:E"));
    boards.clear();
}

TEST(ConnectorStore, OneBadEntryDoesNotWipeTheOthers) {
    storeConnectors(R"({"meter:A":{"connector":"cee63","amps":63},"meter:B":{"connector":"cee32"},"meter:C":7})");
    ConnectorStore store;
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.rating("meter:A")->amps, 63);
    // What could not be read stays stored through later saves, until its key is set anew.
    store.set("meter:D", PowerConnector::find("cee16"));
    auto stored = storedConnectors();
    EXPECT_EQ(stored["meter:B"], nlohmann::json::parse(R"({"connector":"cee32"})"));
    EXPECT_EQ(stored["meter:C"], 7);
    store.set("meter:B", PowerConnector::find("cee32"));
    EXPECT_EQ(storedConnectors()["meter:B"]["amps"], 32.0);

    storeConnectors("kein JSON");
    store.reload();
    EXPECT_TRUE(store.entries().empty());
}
