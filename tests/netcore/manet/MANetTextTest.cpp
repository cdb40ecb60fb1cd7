// MANet::strings and MANet::versions: readable texts and version numbers out of raw datagrams.
#include <gtest/gtest.h>

#include "NetCore/lighting/MANet.h"
#include "netcore/manet/MANetTestPackets.h"

namespace qv {
namespace {

using namespace manettest;
using Texts = std::vector<std::string>;

Bytes ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes utf16(std::string_view s) {
    Bytes b;
    for (char c : s) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST(MANetStrings, SingleByteAndUTF16Runs) {
    const Bytes head = join({ascii("Hello"), {0}, ascii("ab"), {0}, ascii("aaaa"), {0xFF}, ascii("----"), {0xFF, 0xFF}});
    ASSERT_EQ(head.size(), 20u);
    struct Case {
        const char* what;
        Bytes data;
        int minimum;
        Texts texts;
    };
    const Case cases[] = {
        {"UTF-16 at an even offset", join({head, utf16("Test")}), 4, {"Hello", "Test"}},
        {"UTF-16 at an odd offset", join({head, {0xFF}, utf16("Test")}), 4, {"Hello"}},
        {"twice", join({ascii("Show1"), {0}, ascii("Show1")}), 4, {"Show1", "Show1"}},
        {"trimmed below the minimum", join({ascii("   ab   "), {1}}), 4, {}},
        {"trimmed", join({{2}, ascii("  grandMA2  ")}), 4, {"grandMA2"}},
        {"two distinct characters", ascii("abababab"), 4, {}},
        {"three distinct characters", ascii("aab1"), 4, {"aab1"}},
        {"minimum 8", join({ascii("kurz"), {0}, ascii("lang genug")}), 8, {"lang genug"}},
        {"single bytes first, then UTF-16", join({utf16("Node 1"), {0xFF, 0xFF}, ascii("Pult")}), 4, {"Pult", "Node 1"}},
        {"UTF-16 run ended by a wide character", join({utf16("abcd"), {0x41, 0x04}, utf16("ef")}), 4, {"abcd"}},
        {"empty", {}, 4, {}},
        {"one byte", {0x41}, 1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::strings(c.data, c.minimum), c.texts) << c.what;
}

TEST(MANetVersions, VersionLikeNumbers) {
    struct Case {
        Texts texts;
        Texts versions;
    };
    const Case cases[] = {
        {{"Version 3.9.60.91 / 2.2.5.2"}, {"3.9.60.91", "2.2.5.2"}},
        {{"1.2"}, {}},
        {{"10.1.2.3.4"}, {}},
        {{"3.9.60"}, {"3.9.60"}},
        {{"v123.1.1"}, {}},
        {{"2.2.5.2."}, {}},
        {{"12.34.567.8901"}, {"12.34.567.8901"}},
        {{"1.2.3.12345"}, {}},
        {{"a 1.2.3", "kein", "b 4.5.6.7 c"}, {"1.2.3", "4.5.6.7"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MANet::versions(c.texts), c.versions) << testing::PrintToString(c.texts);
}

}  // namespace
}  // namespace qv
