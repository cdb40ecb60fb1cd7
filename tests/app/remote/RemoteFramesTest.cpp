#include "Quorvantis/remote/RemoteFrames.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Part = RemoteFrames::Part;

TEST(RemoteFrames, ChangedUnchangedAndEmptyPartsSurviveTheRoundTrip) {
    const std::vector<Part> parts = {{"health", "0123abcd4567ef89", std::string("{\"a\":1}")},
                                     {"net", "ffffffffffffffff", std::nullopt},
                                     {"leer", "e3b0c44298fc1c14", std::string()}};
    const std::string frame = RemoteFrames::encode(parts);
    EXPECT_EQ(frame, "QVR1\nhealth 0123abcd4567ef89 7\n{\"a\":1}net ffffffffffffffff -1\nleer e3b0c44298fc1c14 0\n");
    EXPECT_EQ(RemoteFrames::decode(frame), parts);
    EXPECT_EQ(RemoteFrames::encode({}), "QVR1\n");
    EXPECT_TRUE(RemoteFrames::decode("QVR1\n").empty());
}

TEST(RemoteFrames, LenientHeaderFormsAreRead) {
    const struct {
        std::string frame;
        Part part;
    } cases[] = {
        {"QVR1\n  a   h   2\nxy", {"a", "h", std::string("xy")}},
        {"QVR1\na h -5\n", {"a", "h", std::nullopt}},
        {"QVR1\na h +2\nxy", {"a", "h", std::string("xy")}},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteFrames::decode(c.frame), std::vector<Part>{c.part}) << c.frame;
}

TEST(RemoteFrames, EveryDefectRejectsTheWholeFrame) {
    for (const std::string& frame :
         {std::string(), std::string("QVR"), std::string("QVR1"), std::string("QVR2\n"), std::string("QVR1 "),
          std::string("QVR1\na h 99\nzu kurz"), std::string("QVR1\na h\n"), std::string("QVR1\na h 1 x\nz"),
          std::string("QVR1\na h x\n"), std::string("QVR1\na h 1\r\nz"), std::string("QVR1\na h -1\nrest"),
          std::string("QVR1\na h 99999999999999999999999\n"),
          // Beyond the integer range also when negative: not an "unchanged" part.
          std::string("QVR1\na h -99999999999999999999999\n"), std::string("QVR1\na h -9223372036854775809\n")}) {
        EXPECT_THROW(RemoteFrames::decode(frame), RemoteFrames::FrameError) << frame;
    }
}

}  // namespace
}  // namespace qv
