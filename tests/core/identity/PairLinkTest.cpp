// Pairing links as the server shows them and the Kennung people compare.
#include "core/identity/QVPairLink.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr const char* samplePairID = "ad5ff2814e3f09b5b35ebd300fd617d6";

TEST(QVPairLink, LinkCarriesItsItemsInFixedOrder) {
    struct Case {
        std::string host;
        int port;
        std::string id;
        std::string code;
        std::optional<std::string> kind;
        std::string link;
    };
    const std::vector<Case> cases{
        {"pi.local", 8470, samplePairID, "907135", "server",
         "quorvantis://koppeln?host=pi.local&port=8470&id=ad5ff2814e3f09b5b35ebd300fd617d6&fp=ad5ff281&code=907135&kind=server"},
        {"192.168.1.20", 8480, samplePairID, "000001", std::nullopt,
         "quorvantis://koppeln?host=192.168.1.20&port=8480&id=ad5ff2814e3f09b5b35ebd300fd617d6&fp=ad5ff281&code=000001"},
        // An empty kind counts as a kind; upper case stays; a short id is its own fingerprint.
        {"Pi", 1, "ABCDEF", "1", "", "quorvantis://koppeln?host=Pi&port=1&id=ABCDEF&fp=ABCDEF&code=1&kind="},
        // What a query item may not hold is percent-encoded, so the link reads back the same.
        {"a&b=c d", 8470, "ab+cd", "9#", "x/y",
         "quorvantis://koppeln?host=a%26b%3Dc%20d&port=8470&id=ab%2Bcd&fp=ab%2Bcd&code=9%23&kind=x/y"},
        {"fe80::1", 8470, "0123", "123456", std::nullopt,
         "quorvantis://koppeln?host=fe80::1&port=8470&id=0123&fp=0123&code=123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(QVPairLink::make(c.host, c.port, c.id, c.code, c.kind), c.link) << c.host;
}

TEST(QVPairLink, KennungIsTheFirstEightCharactersInTwoGroups) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {samplePairID, "ad5f-f281"}, {"0123456789abcdef0123456789abcdef", "0123-4567"}, {"ABCDEF12", "ABCD-EF12"},
        {"abcd", "abcd"},            {"", ""},                                             {"äöüßäöüßx", "äöüß-äöüß"},
    };
    for (const auto& [id, kennung] : cases) EXPECT_EQ(QVPairLink::kennung(id), kennung) << id;
}

}  // namespace
}  // namespace qv
