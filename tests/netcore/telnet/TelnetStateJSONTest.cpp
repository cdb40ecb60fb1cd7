// The JSON form of the reader's state as the console mirror carries it.
#include "NetCore/telnet/TelnetReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using qv::TelnetReader;
using State = TelnetReader::State;
using nlohmann::json;

TEST(TelnetStateJSON, EachStateRoundTripsInItsMirrorForm) {
    const std::pair<State, const char*> cases[] = {
        {State::idle(), R"({"idle":{}})"},
        {State::connecting(), R"({"connecting":{}})"},
        {State::connected(), R"({"connected":{}})"},
        {State::waiting("Verbindung beendet"), R"({"waiting":{"_0":"Verbindung beendet"}})"},
    };
    for (const auto& [state, text] : cases) {
        EXPECT_EQ(state.toJSON(), json::parse(text)) << text;
        EXPECT_EQ(State::fromJSON(json::parse(text)), state) << text;
        json viaAdl = state;
        EXPECT_EQ(viaAdl.get<State>(), state) << text;
    }
}

TEST(TelnetStateJSON, AnythingElseIsNoState) {
    const char* cases[] = {
        R"("idle")",
        R"({})",
        R"({"idle":{},"connected":{}})",
        R"({"idle":null})",
        R"({"waiting":{}})",
        R"({"waiting":{"_0":5}})",
        R"({"waiting":"Zeitüberschreitung"})",
        R"({"sleeping":{}})",
        R"([{"idle":{}}])",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(State::fromJSON(json::parse(text)).has_value()) << text;
        EXPECT_THROW(json::parse(text).get<State>(), json::type_error) << text;
    }
}
