// Property-list dates a paired client sends to the real program as a test server, through signed
// settings writes: a date no clock here can hold is refused with its German reason, in the binary and
// the XML form, and a date past 32-bit seconds is stored whole.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/WaitFor.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

std::string bytesOfHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// {"value": <date>} as a binary property list: the dictionary (object 0), the key "value" (1), the
// date (2: marker 0x33 and a big-endian double), the offset table and the trailer.
std::string binaryValueOfDate(const std::string& doubleHex) {
    return bytesOfHex("62706c6973743030" "d10102" "5576616c7565" "33" + doubleHex + "080b11" "000000000000" "0101"
                      "0000000000000003" "0000000000000000" "000000000000001a");
}

std::string xmlValueOfDate(const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>value</key><date>" + text +
           "</date></dict>\n</plist>\n";
}

TEST(PropertyListDateProgram, DatesTheClockCannotHoldAreRefusedAndLateOnesStoredWhole) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    const struct {
        const char* what;
        std::string body;
        const char* error;
    } refused[] = {
        {"binary 1e300", binaryValueOfDate("7e37e43c8800759c"),
         R"({"error":"Datum in der Property List liegt außerhalb des darstellbaren Bereichs"})"},
        {"binary NaN", binaryValueOfDate("7ff8000000000000"),
         R"({"error":"Datum in der Property List ist keine gültige Zahl"})"},
        {"XML year 2300", xmlValueOfDate("2300-01-01T00:00:00Z"),
         R"({"error":"Datum in der Property List liegt außerhalb des darstellbaren Bereichs"})"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto answer = client.send("PUT", "/api/v2/config/network.v1", c.body, "application/x-plist");
        EXPECT_EQ(answer.status, 400) << answer.body << server.output();
        EXPECT_EQ(answer.body, c.error);
    }

    // 2100-01-01 lies beyond 32-bit seconds since 2001; it arrives as it was sent, in both forms.
    for (const auto& [key, body] : {std::pair<std::string, std::string>{"datum.binaer", binaryValueOfDate("41e746d1d0000000")},
                                    std::pair<std::string, std::string>{"datum.xml", xmlValueOfDate("2100-01-01T00:00:00Z")}}) {
        const auto answer = client.send("PUT", "/api/v2/config/" + key, body, "application/x-plist");
        EXPECT_EQ(answer.status, 200) << key << ": " << answer.body << server.output();
    }
    const json expected = {{"$date", 3124137600.0}};
    EXPECT_TRUE(waitFor(
        [&] {
            const auto settings = server.settings();
            return settings && settings->value("datum.binaer", json()) == expected &&
                   settings->value("datum.xml", json()) == expected;
        },
        std::chrono::seconds(20)))
        << server.settings().value_or(json()).dump();
    const auto settings = server.settings();
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->contains("network.v1")) << "nothing of the refused writes is stored";
}

}  // namespace
}  // namespace qvtest
