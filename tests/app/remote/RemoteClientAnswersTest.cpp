// The client's readers of its server's answers: what each takes from a body, and that a body of
// the wrong shape gives nothing rather than a failure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorvantis/remote/RemoteClientAnswers.h"

namespace {

using qv::RemoteClientAnswers;
using Refusal = RemoteClientAnswers::Refusal;

struct RefusalCase {
    const char* body;
    Refusal expected;
};

TEST(RemoteClientAnswers, RefusalTakesOnlyMembersOfTheirType) {
    for (const auto& [body, expected] : {
             RefusalCase{R"({"code":"time","synchronized":false,"error":"Uhr"})", {"time", false, "Uhr"}},
             RefusalCase{R"({"code":"time","synchronized":true})", {"time", true, std::nullopt}},
             RefusalCase{R"({"code":7,"synchronized":"ja","error":null})", {}},
             RefusalCase{R"({"error":"Nicht gefunden"})", {std::nullopt, std::nullopt, "Nicht gefunden"}},
             RefusalCase{R"(["code","time"])", {}},
             RefusalCase{"<html>502</html>", {}},
             RefusalCase{"", {}},
         })
        EXPECT_EQ(RemoteClientAnswers::refusal(body), expected) << body;
}

TEST(RemoteClientAnswers, ChallengeTokenAndHelloHaveTheirShape) {
    const std::string challenge(32, 'c');
    EXPECT_EQ(RemoteClientAnswers::clockChallenge(nlohmann::json{{"challenge", challenge}}.dump()), challenge);
    for (const char* body : {R"({"challenge":"kurz"})", R"({"challenge":32})", R"("0123456789abcdef0123456789abcdef")", "{"})
        EXPECT_EQ(RemoteClientAnswers::clockChallenge(body), std::nullopt) << body;

    const std::string token(64, 't');
    const auto paired = RemoteClientAnswers::pairing({{"token", token}, {"identity", {{"device", "d"}}}});
    ASSERT_TRUE(paired);
    EXPECT_EQ(paired->token, token);
    EXPECT_EQ(paired->identity, (nlohmann::json{{"device", "d"}}));
    EXPECT_EQ(RemoteClientAnswers::pairing({{"token", token}})->identity, std::nullopt);
    for (const auto& answer : {nlohmann::json{{"token", std::string(63, 't')}}, nlohmann::json{{"token", 64}},
                               nlohmann::json::array({token})})
        EXPECT_FALSE(RemoteClientAnswers::pairing(answer)) << answer.dump();

    EXPECT_EQ(RemoteClientAnswers::helloTexts({{"name", "Pi"}, {"build", 205}, {"api", "2"}}),
              (std::map<std::string, std::string>{{"name", "Pi"}, {"api", "2"}}));
    EXPECT_TRUE(RemoteClientAnswers::helloTexts(nlohmann::json::array({"name"})).empty());
    EXPECT_EQ(RemoteClientAnswers::json("kein JSON"), std::nullopt);
    EXPECT_EQ(RemoteClientAnswers::identity(R"({"device":"d","deviceKey":"k"})"), std::nullopt);
}

}  // namespace
