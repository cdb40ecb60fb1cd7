// How profile registers are grouped into read requests.
#include <gtest/gtest.h>

#include "core/profiles/DeviceProfiles.h"
#include "core/profiles/ProfileReader.h"

namespace qv {
namespace {

using T = RegisterDataType;

struct Request {
    int function;
    int start;
    int count;
    std::size_t registers;
    bool operator==(const Request&) const = default;
};

void PrintTo(const Request& r, std::ostream* os) {
    *os << "{fn " << r.function << ", " << r.start << " +" << r.count << ", " << r.registers << " regs}";
}

std::vector<Request> requests(const std::vector<ProfileRegister>& registers) {
    std::vector<Request> list;
    for (const auto& block : ProfileReader::plan(registers))
        list.push_back({block.function, block.start, block.end - block.start, block.registers.size()});
    return list;
}

ProfileRegister reg(int address, T type = T::float32, std::uint8_t function = 4, int id = 19000) {
    return ProfileRegister(id, address, type, WordOrder::bigEndian, 1.0, function);
}

TEST(ProfilePlanTest, GapsSpansOverlapsAndFunctions) {
    struct Case {
        const char* what;
        std::vector<ProfileRegister> registers;
        std::vector<Request> expected;
    };
    const std::vector<Case> cases = {
        {"gap of 46 splits", {reg(0), reg(2), reg(4), reg(52)}, {{4, 0, 6, 3}, {4, 52, 2, 1}}},
        {"gap of 16 is bridged", {reg(8), reg(26)}, {{4, 8, 20, 2}}},
        {"gap of 17 splits", {reg(8), reg(27)}, {{4, 8, 2, 1}, {4, 27, 2, 1}}},
        {"span of 120 fits", {reg(0), reg(16), reg(34), reg(52), reg(70), reg(88), reg(106), reg(118)},
         {{4, 0, 120, 8}}},
        {"span of 121 splits", {reg(0), reg(16), reg(34), reg(52), reg(70), reg(88), reg(106), reg(119)},
         {{4, 0, 108, 7}, {4, 119, 2, 1}}},
        {"overlapping registers share a request", {reg(10, T::float64), reg(11, T::int16)}, {{4, 10, 4, 2}}},
        {"a short register inside a long one keeps the end", {reg(10, T::float64), reg(11, T::int16), reg(14, T::int16)},
         {{4, 10, 5, 3}}},
        {"function 3 first, never mixed", {reg(0, T::float32, 4), reg(2, T::float32, 3), reg(4, T::float32, 4)},
         {{3, 2, 2, 1}, {4, 0, 6, 2}}},
        {"sorted by address", {reg(32), reg(0), reg(16)}, {{4, 0, 34, 3}}},
        {"nothing to read", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(requests(c.registers), c.expected) << c.what;
}

TEST(ProfilePlanTest, EqualAddressesKeepProfileOrder) {
    const auto blocks = ProfileReader::plan({reg(4, T::float32, 3, 1), reg(0, T::float32, 3, 2), reg(4, T::float32, 3, 3)});
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<int> ids;
    for (const auto& r : blocks[0].registers) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 3}));
}

TEST(ProfilePlanTest, EveryBuiltInProfileIsReadInItsKnownRequests) {
    const std::map<std::string, std::vector<Request>> expected = {
        {"janitza-umg", {}},
        {"connex-korvenna-usb", {}},
        {"quorvantis-usb-bridge", {}},
        {"eastron-sdm630", {{4, 0, 76, 25}, {4, 200, 6, 3}, {4, 224, 22, 7}}},
        {"siemens-pac3200", {{4, 1, 70, 32}, {4, 801, 12, 2}}},
        {"siemens-pac2200", {{4, 1, 70, 17}, {4, 801, 12, 2}}},
        {"socomec-diris", {{3, 50514, 54, 27}, {3, 50770, 8, 2}}},
        {"schneider-pm5000", {{3, 2999, 34, 10}, {3, 3053, 32, 7}, {3, 3109, 2, 1}, {3, 3203, 8, 2}}},
        {"abb-m4m", {{3, 20480, 8, 2}, {3, 23296, 62, 15}}},
        {"carlogavazzi-em24", {{4, 0, 68, 19}, {4, 92, 2, 1}}},
        {"carlogavazzi-em340", {{4, 0, 54, 19}, {4, 78, 2, 1}}},
        {"lovato-dmg610", {{4, 1, 62, 19}, {4, 83, 6, 3}, {4, 6943, 8, 2}}},
    };
    ASSERT_EQ(DeviceProfiles::builtIn().size(), expected.size());
    for (const DeviceProfile& profile : DeviceProfiles::builtIn()) {
        ASSERT_TRUE(expected.contains(profile.id)) << profile.id;
        EXPECT_EQ(requests(profile.registers), expected.at(profile.id)) << profile.id;
    }
}

}  // namespace
}  // namespace qv
