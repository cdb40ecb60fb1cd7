// The Host check, the token hash, cookies and the caller's address behind a trusted proxy.
#include "Quorvantis/base/WebAccess.h"
#include "platform/UserDefaults.h"
#include "core/http/HTTPRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

TEST(WebAccess, HostCheck) {
    struct Case {
        const char* host;
        const char* publicHost;
        bool allowed;
    };
    const Case cases[] = {
        {"", "", true},
        {"localhost", "", true},
        {"buehne.local", "", true},
        {"pi.tail1234.ts.net", "", true},
        {"192.168.1.20", "", true},
        {"10.0.0.1", "", true},
        {"300.1.1.1", "", true},   // no range check
        {"1..2.3.4", "", true},    // the empty piece is dropped
        {"1.2.3", "", false},
        {"1.2.3.4.5", "", false},
        {"[", "", false},
        {"[::1]", "", true},       // the IPv6 loopback literal, as hostOf leaves it
        {"[0:0:0:0:0:0:0:1]", "", true},
        {"[::2]", "", false},
        {"[fe80::1]", "", false},
        {"[::ffff:127.0.0.1]", "", false},
        {"[::1%lo]", "", false},
        {"[::1]x", "", false},     // something other than a port after the bracket
        {"[::1", "", false},
        {"::1", "", false},        // a literal without its brackets is no host
        {"[]", "", false},
        {"[localhost]", "", false},
        {"evil.example", "", false},
        {"show.example.org", "show.example.org", true},
        {"other.example.org", "show.example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAccess::hostAllowed(c.host, c.publicHost), c.allowed) << c.host;
}

TEST(WebAccess, HostHeaderLosesItsPortAndIsLowerCased) {
    struct Case {
        const char* header;
        const char* host;
    };
    const Case cases[] = {
        {"LocalHost:8470", "localhost"},
        {"127.0.0.1:8470", "127.0.0.1"},
        {"evil.example:8470:1", "evil.example"},
        {"[::1]:8470", "[::1]"},
        {"[::1]", "[::1]"},
        {"[::1]:", "[::1]"},
        {"[FE80::1]:8470", "[fe80::1]"},
        {"[::1]x:8470", "[::1]x:8470"},  // kept whole: the Host check refuses it
        {"[::1:8470", "[::1:8470"},
    };
    for (const auto& c : cases) {
        HTTPRequest request;
        request.headers["host"] = c.header;
        EXPECT_EQ(WebAccess::hostOf(request), c.host) << c.header;
    }
    HTTPRequest none;
    EXPECT_EQ(WebAccess::hostOf(none), "");
}

TEST(WebAccess, HostHeadersOfThisMachineAreAllowedForeignOnesRefused) {
    struct Case {
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1:8470", true}, {"[::1]:8470", true},   {"[::1]", true},          {"[0::1]:1", true},
        {"[::1]x:8470", false},   {"[::1:8470", false},   {"[fe80::1]:8470", false}, {"[::1]@evil.example", false},
        {"evil.example", false},  {"[evil.example]", false},
    };
    for (const auto& c : cases) {
        HTTPRequest request;
        request.headers["host"] = c.header;
        EXPECT_EQ(WebAccess::hostAllowed(WebAccess::hostOf(request), ""), c.allowed) << c.header;
    }
}

TEST(WebAccess, OwnShortHostNameIsAllowedButNotUnderAnotherDomain) {
    const std::string own = WebAccess::ownHostName();
    if (own.empty()) GTEST_SKIP() << "Dieser Rechner nennt keinen Namen.";
    EXPECT_TRUE(WebAccess::hostAllowed(own, ""));
    EXPECT_FALSE(WebAccess::hostAllowed(own + ".example.org", ""));
}

TEST(WebAccess, TokenHashIsLowerCaseSHA256) {
    EXPECT_EQ(WebAccess::tokenHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(WebAccess, Cookies) {
    HTTPRequest request;
    request.headers["cookie"] = "a=1; kaputt; b = zwei ;; c==x;=leer; d=; e= ;  =f; a=3";
    const auto table = WebAccess::cookies(request);
    const std::map<std::string, std::string> expected{{"a", "3"}, {"b", "zwei"}, {"c", "=x"}};
    EXPECT_EQ(table, expected);
}

// "x-forwarded-for" counts only from a trusted proxy: those of the setting, or without it the
// loopback addresses while Tailscale's local HTTPS proxy serves the web app, else none.
TEST(WebAccess, ClientAddressLooksThroughATrustedProxyOnly) {
    const nlohmann::json absent;  // null: no setting
    struct Case {
        nlohmann::json setting;
        bool tailscaleServing;
        const char* peer;
        const char* forwarded;
        const char* caller;
    };
    const Case cases[] = {
        {absent, false, "127.0.0.1", "10.0.0.7", "127.0.0.1"},
        {absent, false, "::1", "10.0.0.7", "::1"},
        {absent, true, "127.0.0.1", "10.0.0.7, 192.168.1.9", "192.168.1.9"},
        {absent, true, "::1", "10.0.0.7", "10.0.0.7"},
        {absent, true, "127.0.0.1", "10.0.0.7,   ", "127.0.0.1"},  // a last piece of blanks
        {absent, true, "192.168.1.50", "10.0.0.7", "192.168.1.50"},
        {absent, true, "127.0.0.1", nullptr, "127.0.0.1"},
        {nlohmann::json::array({"192.168.1.50"}), false, "192.168.1.50", "10.0.0.7", "10.0.0.7"},
        {nlohmann::json::array({"192.168.1.50"}), true, "127.0.0.1", "10.0.0.7", "127.0.0.1"},
        {nlohmann::json::array({" FE80::1 "}), false, "fe80::1", "10.0.0.7", "10.0.0.7"},
        {nlohmann::json::array(), true, "127.0.0.1", "10.0.0.7", "127.0.0.1"},
        {"127.0.0.1", false, "127.0.0.1", "10.0.0.7", "127.0.0.1"},  // not a list: none
    };
    auto& defaults = UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.dump() + (c.tailscaleServing ? " serving " : " ") + c.peer);
        if (c.setting.is_null()) defaults.remove(WebAccess::trustedProxiesKey);
        else defaults.set(WebAccess::trustedProxiesKey, c.setting);
        WebAccess::setLocalProxyServing(c.tailscaleServing);
        HTTPRequest request;
        request.remoteIP = c.peer;
        if (c.forwarded) request.headers["x-forwarded-for"] = c.forwarded;
        EXPECT_EQ(WebAccess::clientIP(request), c.caller);
    }
    defaults.remove(WebAccess::trustedProxiesKey);
    WebAccess::setLocalProxyServing(false);
}

}  // namespace
}  // namespace qv
