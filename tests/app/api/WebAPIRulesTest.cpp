// The rules of the web API that need no running server: path pieces, the JSON media type, when
// operator names are hidden and how, the push endpoint rule, the patch search, the repaired answer
// text, and the web self-test's flood check against a server that never answers.
#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/api/WebAPIInput.h"
#include "Quorvantis/api/WebAPIProblems.h"
#include "Quorvantis/consoles/OperatorNames.h"
#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchFixtureTexts.h"
#include "Quorvantis/selftests/WebSelfTest.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "platform/SelfTestPrinter.h"
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <sstream>

namespace qv {
namespace {

std::string bodyText(const HTTPResponse& r) { return std::string(r.body.begin(), r.body.end()); }

TEST(WebAPIRules, PathPiecesAndTheJSONMediaType) {
    EXPECT_EQ(WebAPI::pathParts("/api/"), (std::vector<std::string>{"api"}));
    EXPECT_EQ(WebAPI::pathParts("/api//info"), (std::vector<std::string>{"api", "info"}));
    EXPECT_EQ(WebAPI::pathParts("/api/fixture/ABC/highlight/"), (std::vector<std::string>{"api", "fixture", "ABC", "highlight"}));

    const std::pair<const char*, bool> types[] = {
        {"application/json", true},        {"APPLICATION/JSON", true},  {" application/json ; charset=utf-8", true},
        {"application/json-patch+json", false}, {"text/json", false}, {"", false},
    };
    for (const auto& [type, expected] : types) {
        HTTPRequest request;
        request.headers["content-type"] = type;
        EXPECT_EQ(WebAPI::isJSON(request), expected) << type;
    }
}

TEST(WebAPIRules, WhoMayAcknowledgeProblems) {
    struct Case {
        bool pinSet, authed, signedCall, allowed;
    };
    const Case cases[] = {
        {false, false, false, true},   // no PIN: anyone
        {false, true, false, true},
        {false, false, true, true},
        {true, false, false, false},   // PIN set: not an anonymous browser
        {true, true, false, true},     // a PIN session or a paired client's token
        {true, false, true, true},     // a paired client's signed request
        {true, true, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebAPIProblems::mayAcknowledge(c.pinSet, c.authed, c.signedCall), c.allowed)
            << c.pinSet << c.authed << c.signedCall;
}

TEST(WebAPIRules, OperatorNamesAreHiddenFromEveryAnonymousJSONAnswerPostIncluded) {
    struct Case {
        int status;
        const char* type;
        const char* resource;
        bool operatorsPublic, signature, authed, hides;
    };
    const Case cases[] = {
        {200, "application/json; charset=utf-8", "overview", false, false, false, true},
        {200, "application/json; charset=utf-8", "problem", false, false, false, true},  // the POST that answers the overview
        {404, "application/json; charset=utf-8", "overview", false, false, false, false},
        {200, "text/csv; charset=utf-8", "mahardware", false, false, false, false},
        {200, "application/json; charset=utf-8", "admin", false, false, false, false},
        {200, "application/json; charset=utf-8", "overview", true, false, false, false},
        {200, "application/json; charset=utf-8", "overview", false, true, false, false},
        {200, "application/json; charset=utf-8", "overview", false, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebAPI::hidesOperatorNames(c.status, c.type, c.resource, c.operatorsPublic, c.signature, c.authed), c.hides)
            << c.status << " " << c.resource;

    OperatorNames::setSource([] { return std::vector<std::string>{"Anna", "Annabell", "X"}; });
    const std::string body = R"({"text":"Anna und Annabell am Pult","Anna":["Anna",3]})";
    const auto hidden = OperatorNames::hide(std::vector<std::uint8_t>(body.begin(), body.end()));
    const auto parsed = nlohmann::json::parse(hidden);
    EXPECT_EQ(parsed["text"], "••• und ••• am Pult");  // the longer name is replaced whole
    EXPECT_EQ(parsed["Anna"][0], "•••");               // member names stay
    const std::string plain = R"({"text":"niemand"})";
    EXPECT_EQ(OperatorNames::hide(std::vector<std::uint8_t>(plain.begin(), plain.end())),
              std::vector<std::uint8_t>(plain.begin(), plain.end()));
    OperatorNames::setSource({});
}

TEST(WebAPIRules, AnswerRepairsInvalidUTF8InsteadOfBlankingIt) {
    const auto answer = WebAPI::answer({{"devices", {{{"name", std::string("Switch \xFF\xFE Bühne")}}}}});
    const auto parsed = nlohmann::json::parse(bodyText(answer));
    EXPECT_EQ(parsed["devices"][0]["name"], "Switch \uFFFD\uFFFD Bühne");
    EXPECT_EQ(answer.headers.at("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer.headers.at("Cache-Control"), "no-store");
}

TEST(WebAPIRules, PushEndpointsOnlyOfTheBrowserMakersServices) {
    const std::pair<std::string, bool> cases[] = {
        {"https://web.push.apple.com/abc", true},
        {"https://api.WEB.push.apple.com/3/device/x", true},
        {"https://fcm.googleapis.com:443/fcm/send/x", true},
        {"https://updates.push.services.mozilla.com/wpush/v2/x", true},
        {"https://wns2-par02p.notify.windows.com/w/?token=x", true},
        {"https://android.googleapis.com/gcm/send/x", true},
        {"https://192.168.0.1/push", false},
        {"http://fcm.googleapis.com/fcm/send/x", false},
        {"HTTPS://fcm.googleapis.com/fcm/send/x", false},
        {"https://fcm.googleapis.com:8443/fcm/send/x", false},
        {"https://fcm.googleapis.com:99999999999999999999/x", false},
        {"https://fcm.googleapis.com.evil.example/x", false},
        {"https://evilfcm.googleapis.com.example/x", false},
        {"https://notfcm.googleapis.com/x", false},
        {"https://user@fcm.googleapis.com/x", false},
        {"https://localhost/x", false},
        {"fcm.googleapis.com/x", false},
    };
    for (const auto& [endpoint, allowed] : cases) EXPECT_EQ(WebAPI::allowedPushEndpoint(endpoint), allowed) << endpoint;
}

TEST(WebAPIRules, PatchSearchAndAddressText) {
    PatchFixture f;
    f.fixtureID = "101";
    f.name = "Spot links";
    f.manufacturer = "Robe";
    f.model = "Spiider";
    f.universe = 2;
    f.address = 5;
    f.footprint = 10;
    EXPECT_EQ(PatchFixtureTexts::addressText(f), "2.005");
    EXPECT_EQ(PatchFixtureTexts::typeText(f), "Robe Spiider");
    const std::pair<const char*, bool> queries[] = {
        {"", true},      {"101", true},   {"10", true},     {"2.5", true},    {"2/14", true},  {"2:15", false},
        {"3.5", false},  {"spiider", true}, {"SPOT", true}, {"2.005", true},  {"1.2.3", false},
        {"2.99999999999999999999", false},  // never converted: no match instead of an overflow
    };
    for (const auto& [query, expected] : queries) EXPECT_EQ(PatchFixtureTexts::matches(f, query), expected) << query;
    PatchFixture unpatched;
    EXPECT_EQ(PatchFixtureTexts::addressText(unpatched), "–");
}

TEST(WebSelfTestFlood, ASilentServerFailsTheFloodCheck) {
    // Accepts connections into its backlog and never answers a byte.
    auto listener = std::make_unique<qvtest::LoopbackSocket>();
    ASSERT_TRUE(listener->bound());
    ASSERT_TRUE(listener->listen(256));

    std::ostringstream out;
    SelfTestPrinter printer(out);
    WebSelfTest::Timing quick;
    quick.startup = quick.afterFlood = quick.floodSettle = quick.lifetime = std::chrono::milliseconds(0);
    quick.receive = std::chrono::milliseconds(100);
    EXPECT_FALSE(WebSelfTest::checkServer(printer, listener->port(), quick));
    listener.reset();
    EXPECT_NE(out.str().find("FEHL bei 80 halb offenen Verbindungen werden weitere abgewiesen (Grenze 64)"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("OK   "), std::string::npos) << out.str();
}

TEST(WebSelfTestPush, BothPushChecksPass) {
    std::ostringstream out;
    SelfTestPrinter printer(out);
    EXPECT_TRUE(WebSelfTest::checkPushRule(printer)) << out.str();
}

}  // namespace
}  // namespace qv
