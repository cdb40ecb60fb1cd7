// What a meter's monitor does with its sub-meters besides counting: the meter memory's cost takes
// their first price, and a client's monitor takes the server's list from the mirrored state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../meters/MeterTestSupport.h"
#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/SubMeterStore.h"

namespace qv {
namespace {

class SubMeterMonitorTest : public test::MeterFixture {};

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The meter memory's consumption is priced with the first price among the meter's sub-meters.
TEST_F(SubMeterMonitorTest, TheMemoryCostTakesTheFirstPricedSubMeter) {
    auto monitor = DeviceMonitor::make(tcpMeter(1502));
    EXPECT_FALSE(monitor->memory().consumptionCost(2000, "Wh"));
    SubMeter free, priced, later;
    priced.price = 0.35;
    later.price = 0.99;
    monitor->subMeters().upsert(free);
    monitor->subMeters().upsert(priced);
    monitor->subMeters().upsert(later);
    EXPECT_EQ(monitor->memory().consumptionCost(2000, "Wh"), "0,70\u00a0€ (0,35 €/kWh)");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A client's monitor takes the server's sub-meters from the mirrored state (dates since 1970); a
// list with a record it cannot read leaves its sub-meters as they were.
TEST_F(SubMeterMonitorTest, AClientMonitorTakesTheMirroredSubMeters) {
    clientMode->set(true);
    auto client = DeviceMonitor::make(tcpMeter(1502));
    SubMeter served;
    served.name = "Bühne";
    served.baseline = 1000;
    MeterRemoteState state;
    state.deviceID = client->device().id;
    state.subMeters = encodeSubMeters({served}, JSONDateForm::unixSeconds);
    client->applyRemote(state);
    ASSERT_EQ(client->subMeters().meters().size(), 1u);
    EXPECT_EQ(client->subMeters().meters()[0], served);

    auto broken = *state.subMeters;
    broken.push_back({{"id", "kaputt"}});
    broken[0]["name"] = "Neu";
    state.subMeters = nlohmann::json::parse(broken.dump());
    client->applyRemote(state);
    EXPECT_EQ(client->subMeters().meters()[0].name, "Bühne");

    state.subMeters.reset();  // a state without sub-meters leaves them
    client->applyRemote(state);
    EXPECT_EQ(client->subMeters().meters().size(), 1u);
}

}  // namespace
}  // namespace qv
