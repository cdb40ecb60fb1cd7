// Every named action of the real program as a test server, fed payloads it cannot read: each one
// is refused with 400 and a German reason (or, where the action reads nothing, done), never a 500
// and never a library's English. The actions come from the server's own list, so a new one is
// probed as soon as it is registered.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

// Every member name an action reads. A payload sets all of them to one value that none of them
// accepts (a list of lists, an object), so no action finds what it needs in it.
const std::vector<std::string>& memberNames() {
    static const std::vector<std::string> names{
        "id",   "mac",    "file",    "from",     "to",       "keys",  "step",    "channels", "on",
        "hours", "key",   "week",    "after",    "name",     "note",  "until",   "device",   "thema",
        "standort", "confirm", "persist", "function", "address", "count", "event", "since",   "quantity"};
    return names;
}

json everyMemberAs(const json& value) {
    json object = json::object();
    for (const auto& name : memberNames()) object[name] = value;
    return object;
}

struct BadPayload {
    const char* what;
    std::string bytes;
};

std::vector<BadPayload> badPayloads() {
    const auto plist = [](const json& value) { return qv::PropertyListJSON::binary(value).value_or(std::string("bplist00")); };
    return {
        {"leer", ""},
        {"Liste", "[]"},
        {"Zahl", "42"},
        {"Text", R"("Hauptverteiler")"},
        {"null", "null"},
        {"Wahrheitswert", "true"},
        {"leeres Objekt", "{}"},
        {"abgebrochen", R"({"id":)"},
        {"Müll", std::string("\xff\xfe\x00{{nicht json\x01", 19)},
        {"Felder als Listen von Listen", everyMemberAs(json::array({json::array({1})})).dump()},
        {"Felder als Objekte", everyMemberAs(json{{"x", json::object()}}).dump()},
        {"Property List: Liste", plist(json::array({1, "zwei"}))},
        {"Property List: Felder als Listen", plist(everyMemberAs(json::array({json::array({1})})))},
    };
}

// Words of the JSON and standard libraries' own English texts.
bool soundsLikeLibrary(const std::string& text) {
    for (const char* word : {"type must be", "parse error", "what():", "basic_string", "out of range", "out_of_range",
                             "json.exception", "syntax error", "not found", "std::", "invalid", "unexpected", "key '",
                             "cannot use", "null"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

std::vector<std::string> offeredActions(const SmallClient& client) {
    const auto hello = json::parse(client.send("GET", "/api/v2/hello", "").body, nullptr, false);
    std::vector<std::string> names;
    if (!hello.is_object() || !hello.contains("actions") || !hello["actions"].is_string()) return names;
    std::stringstream list(hello["actions"].get<std::string>());
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

// The parts a bad payload must leave as they were: the show mode and the settings the client mirrors.
std::map<std::string, std::string> heldSettings(const SmallClient& client) {
    std::map<std::string, std::string> held;
    const auto frame = client.send("GET", "/api/v2/state?parts=show,netconfig,meterconfig,limits,connectors", "");
    for (const auto& part : qv::RemoteFrames::decode(frame.body))
        if (part.data) held[part.name] = *part.data;
    return held;
}

// Actions that refuse whatever they are sent because this server lacks what they drive, or because
// they were asked too often: the refusal is the server's state, not the payload's.
const std::map<std::string, std::string>& serverConditions() {
    static const std::map<std::string, std::string> refusals{
        {"manet.config", "MA-Net-Mitschnitt ist auf diesem Server nicht verfügbar"},
        {"manet.start", "MA-Net-Mitschnitt ist auf diesem Server nicht verfügbar"},
        {"manet.stop", "MA-Net-Mitschnitt ist auf diesem Server nicht verfügbar"},
        {"net.tailscale.setup",
         "Der Root-Helfer ist auf diesem Server nicht eingerichtet – Tailscale bitte am Gerät selbst einrichten"},
        {"net.pair.code", "Zu viele Kopplungscodes – 5 min warten"},
    };
    return refusals;
}

class ActionPayloadsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started()) << server.output();
        ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();
    }
    TestServerProgram server;
    SmallClient client{server};
};

TEST_F(ActionPayloadsProgram, EveryActionRefusesPayloadsItCannotReadInGerman) {
    const auto actions = offeredActions(client);
    ASSERT_GE(actions.size(), 30u) << "the server's list of actions";
    const auto before = heldSettings(client);
    ASSERT_EQ(before.size(), 5u) << "every part read";

    for (const auto& action : actions) {
        for (const auto& payload : badPayloads()) {
            SCOPED_TRACE(action + " mit " + payload.what);
            const auto answer = client.send("POST", "/api/v2/action/" + action, payload.bytes);
            ASSERT_NE(answer.status, 0) << "no answer";
            if (answer.status >= 200 && answer.status < 300) continue;  // an action that reads no payload
            const auto body = json::parse(answer.body, nullptr, false);
            ASSERT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string()) << answer.body;
            const std::string reason = body["error"];
            const auto condition = serverConditions().find(action);
            if (condition != serverConditions().end() && reason == condition->second) continue;
            EXPECT_EQ(answer.status, 400) << answer.body;
            EXPECT_FALSE(reason.empty());
            EXPECT_FALSE(soundsLikeLibrary(reason)) << reason;
        }
    }
    EXPECT_EQ(heldSettings(client), before) << "a payload that does not read changes no setting";
}

TEST_F(ActionPayloadsProgram, RefusalsNameWhatDoesNotRead) {
    struct Case {
        const char* action;
        const char* payload;
        const char* reason;
    };
    const Case cases[] = {
        {"energie.csv", "[]", "Anfrage ist kein Objekt"},
        {"energie.csv", "{}", "\"from\" fehlt"},
        {"energie.csv", R"({"from":0,"to":"gestern"})", "\"to\" fehlt"},
        {"energie.csv", R"({"from":0,"to":3600,"keys":"alle"})", "\"keys\" ist keine Liste von Texten"},
        {"energie.csv", R"({"from":0,"to":3600,"keys":[1]})", "\"keys\" ist keine Liste von Texten"},
        {"energie.reihen", R"({"from":0,"to":3600,"step":900,"channels":["U"]})",
         "\"channels\" ist keine Liste von Kanalnummern"},
        {"energie.reihen", "nicht json", "Die Daten sind kein gültiges JSON."},
        {"energie.reihen", R"({"from":0,"to":1e300,"step":900})", "Zeitraum ungültig"},
        {"energie.csv", R"({"from":3600,"to":0})", "Zeitraum ungültig"},
        {"net.pair.remove", R"({"id":7})", "Ungültige Anfrage: „id“ fehlt oder ist kein Text"},
        {"web.push.remove", "{}", "Gerät ist auf dem Server nicht mehr angemeldet"},
        {"tailscale.serve", R"({"on":"ja"})", "Die Aktion „tailscale.serve“ braucht {\"on\": true/false}."},
        {"meter.connect", R"({"id":"Hauptverteiler"})", "Nutzdaten ungültig"},
        {"show.start", R"({"hours":"lang"})", "Showmodus: „hours“ fehlt oder passt nicht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.payload);
        const auto answer = client.send("POST", std::string("/api/v2/action/") + c.action, c.payload);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(json::parse(answer.body, nullptr, false), json({{"error", c.reason}})) << answer.body;
    }
}

}  // namespace
}  // namespace qvtest
