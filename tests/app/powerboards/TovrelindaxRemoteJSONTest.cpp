// The JSON forms of the board mirror: round trips through the shared coder and documents that
// fail as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "platform/Clock.h"
#include "BoardSampleTimes.h"
#include "support/BoardReadings.h"

namespace qv {
namespace {

template <typename T>
nlohmann::json travelled(const T& value) {
    return RemoteStateJSON::decode(RemoteStateJSON::encode(toJSON(value)));
}

TEST(TovrelindaxRemoteJSON, StateRoundTrip) {
    TovrelindaxRemoteState state;
    state.running = true;
    state.distributorMap = {{"FOH", "b827eb510072"}, {"Bühne", ""}};
    TovrelindaxRackRemote full;
    full.rack.mac = "b827eb510072";
    full.rack.name = "SIM N93rx FOH";
    full.rack.frequency = 50.01;
    full.data = test::boardReading({{"L1_Current", 42.5}});
    full.data->channels.push_back({});
    full.data->channels[0].number = 13;
    full.data->channels[0].current.value = 17.4;
    full.error = "Zeitüberschreitung";
    full.lastData = test::boardTime(1'700'000'000.25);
    TovrelindaxRackRemote bare;
    bare.rack.mac = "b827eb510001";
    state.racks = {full, bare};

    const auto json = travelled(state);
    EXPECT_FALSE(json["racks"][1].contains("data"));
    EXPECT_FALSE(json["racks"][1].contains("error"));
    EXPECT_FALSE(json["racks"][1].contains("lastData"));
    EXPECT_DOUBLE_EQ(json["racks"][0]["lastData"].get<double>(), 1'700'000'000.25) << "seconds since 1970";

    const auto back = remoteStateFromJSON(json);
    EXPECT_TRUE(back.running);
    EXPECT_EQ(back.distributorMap, state.distributorMap);
    ASSERT_EQ(back.racks.size(), 2u);
    EXPECT_EQ(back.racks[0].rack, full.rack);
    EXPECT_EQ(back.racks[0].data, full.data);
    EXPECT_EQ(back.racks[0].error, full.error);
    EXPECT_EQ(back.racks[0].lastData, full.lastData);
    EXPECT_FALSE(back.racks[1].data);
    EXPECT_FALSE(back.racks[1].lastData);
}

TEST(TovrelindaxRemoteJSON, HistoryRoundTripWithNonFiniteValuesAndTextKeys) {
    const double inf = std::numeric_limits<double>::infinity();
    TovrelindaxHistoryRemote history{"aaaa", {{test::boardTime(5), {1, inf, -inf, 4}}}, {}};
    history.channels[2] = {{test::boardTime(6), {std::nan(""), 3}}};
    history.channels[10] = {{test::boardTime(7), {1.5, 2}}};

    const auto bytes = RemoteStateJSON::encode(toJSON(history));
    EXPECT_LT(bytes.find("\"10\""), bytes.find("\"2\"")) << "channel keys sorted as text";
    EXPECT_NE(bytes.find("\"inf\""), std::string::npos);
    const auto back = historyRemoteFromJSON(RemoteStateJSON::decode(bytes));
    EXPECT_EQ(back.mac, "aaaa");
    ASSERT_EQ(back.input.size(), 1u);
    EXPECT_EQ(back.input[0].date, test::boardTime(5));
    EXPECT_EQ(back.input[0].values[1], inf);
    EXPECT_EQ(back.input[0].values[2], -inf);
    EXPECT_TRUE(std::isnan(back.channels.at(2)[0].values[0]));
    EXPECT_EQ(back.channels.at(10), history.channels.at(10));

    EXPECT_EQ(historyRequestFromJSON(travelled(TovrelindaxHistoryRequest{"b827eb510072"})).mac, "b827eb510072");
}

TEST(TovrelindaxRemoteJSON, DocumentsThatDoNotFitFailWhole) {
    const char* states[] = {
        R"({"distributorMap":{},"racks":[]})",
        R"({"running":1,"distributorMap":{},"racks":[]})",
        R"({"running":true,"racks":[]})",
        R"({"running":true,"distributorMap":{"FOH":5},"racks":[]})",
        R"({"running":true,"distributorMap":{},"racks":{}})",
        R"({"running":true,"distributorMap":{},"racks":[{}]})",
        R"({"running":true,"distributorMap":{},"racks":[{"rack":5}]})",
        R"([])",
    };
    for (const char* text : states)
        EXPECT_THROW(remoteStateFromJSON(nlohmann::json::parse(text)), RemoteDecodingError) << text;

    const char* histories[] = {
        R"({"input":[],"channels":{}})",
        R"({"mac":"a","channels":{}})",
        R"({"mac":"a","input":[]})",
        R"({"mac":"a","input":[{"values":[1]}],"channels":{}})",
        R"({"mac":"a","input":[{"date":1}],"channels":{}})",
        R"({"mac":"a","input":[{"date":"x","values":[]}],"channels":{}})",
        R"({"mac":"a","input":[{"date":1,"values":["x"]}],"channels":{}})",
        R"({"mac":"a","input":[],"channels":{"drei":[]}})",
        R"({"mac":"a","input":[],"channels":{"3":{}}})",
    };
    for (const char* text : histories)
        EXPECT_THROW(historyRemoteFromJSON(nlohmann::json::parse(text)), RemoteDecodingError) << text;
    EXPECT_THROW(historyRequestFromJSON(nlohmann::json::parse(R"({"mac":5})")), RemoteDecodingError);

    const auto extra = historyRemoteFromJSON(nlohmann::json::parse(R"({"mac":"a","input":[],"channels":{},"more":1})"));
    EXPECT_EQ(extra.mac, "a") << "other keys are ignored";
}

}  // namespace
}  // namespace qv
