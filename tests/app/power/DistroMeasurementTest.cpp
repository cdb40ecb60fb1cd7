// The measured currents and the name of a distributor's linked power board.
#include <gtest/gtest.h>

#include "tests/support/BoardReadings.h"
#include "Quorvantis/power/DistroMeasurement.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

using namespace std::chrono_literals;
using qv::PhaseAmps;
using qv::TovrelindaxStore;

namespace {

class BoardMeasurement : public ::testing::Test {
protected:
    void SetUp() override { TovrelindaxStore::shared().racks.clear(); }
    void TearDown() override { TovrelindaxStore::shared().racks.clear(); }

    TovrelindaxStore::RackState& addBoard(const std::string& mac, std::vector<double> currents,
                                          std::map<std::string, double> inputs, bool withData) {
        TovrelindaxStore::RackState state;
        state.rack.mac = mac;
        state.rack.currents = std::move(currents);
        state.rack.lastSeen = clock_.now();
        if (withData) state.data = qv::test::boardReading(inputs);
        TovrelindaxStore::shared().racks.push_back(state);
        return TovrelindaxStore::shared().racks.back();
    }
    qv::Distro linked(const std::string& mac) {
        qv::Distro d;
        d.tovrelindax = mac;
        return d;
    }

    qv::FakeClock clock_{std::chrono::system_clock::time_point(std::chrono::hours(500000))};
    qv::ScopedClock use_{clock_};
};

}  // namespace

TEST_F(BoardMeasurement, FreshBoardsDeliverInputsBeforeAnnouncedCurrents) {
    addBoard("aa:bb", {5, 6, 7}, {{"L1_Current", 11}, {"L2_Current", 12}}, true);
    EXPECT_EQ(qv::distroMeterCurrents(linked("aa:bb"), nullptr), (PhaseAmps{11, 12, 7}));
    EXPECT_EQ(qv::distroMeterName(linked("aa:bb"), nullptr), "Tovrelindax Tovrelindax AA:BB");
    EXPECT_FALSE(qv::distroMeterCurrents(linked("AA:BB"), nullptr));
    EXPECT_FALSE(qv::distroMeterCurrents(linked(""), nullptr));
    EXPECT_FALSE(qv::distroMeterName(linked(""), nullptr));

    clock_.setNow(clock_.now() + 9900ms);
    EXPECT_TRUE(qv::distroMeterCurrents(linked("aa:bb"), nullptr));
    clock_.setNow(clock_.now() + 100ms);
    EXPECT_FALSE(qv::distroMeterCurrents(linked("aa:bb"), nullptr));
    EXPECT_TRUE(qv::distroMeterName(linked("aa:bb"), nullptr));  // no freshness test for the name
}

TEST_F(BoardMeasurement, IncompleteBoardsDeliverNothingAndTheFirstOfTwoIsUsed) {
    addBoard("cc", {1, 2}, {}, false);
    EXPECT_FALSE(qv::distroMeterCurrents(linked("cc"), nullptr));
    addBoard("dd", {1, 2, 3}, {}, false).rack.name = "Bühne";
    addBoard("dd", {9, 9, 9}, {}, false);
    EXPECT_EQ(qv::distroMeterCurrents(linked("dd"), nullptr), (PhaseAmps{1, 2, 3}));
    EXPECT_EQ(qv::distroMeterName(linked("dd"), nullptr), "Tovrelindax Bühne");
}
