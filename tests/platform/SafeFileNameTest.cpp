#include "platform/SafeFileName.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace qv {
namespace {

TEST(SafeFileName, EncodesEverythingThatCouldLeaveTheFolder) {
    const struct {
        std::string text, name;
    } cases[] = {
        {"quorvantis", "quorvantis"},
        {"de.example.app.client-token", "de.example.app.client-token"},
        {"server-id:ab12", "server-id%3Aab12"},
        {"", "%"},
        {".", "%2E"},
        {"..", "%2E."},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {"/root", "%2Froot"},
        {"a b%", "a%20b%25"},
        {"Grüße", "Gr%C3%BC%C3%9Fe"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"\n", "%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.text), c.name) << c.text;
}

TEST(SafeFileName, DistinctTextsGiveDistinctSafeNames) {
    const std::string texts[] = {"", "%", "%25", ".", "..", "%2E", "a.b", "a%2Eb", ".a", "%2Ea", "a/b", "a%2Fb",
                                 "A", "a", "-", "_", std::string(1, '\0'), "%00"};
    std::set<std::string> names;
    for (const auto& t : texts) {
        const auto name = safeFileName(t);
        EXPECT_TRUE(names.insert(name).second) << "collision for " << t;
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find('\0'), std::string::npos);
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_FALSE(name.empty());
    }
}

}  // namespace
}  // namespace qv
