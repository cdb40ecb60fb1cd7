// The meters' mirrored parts from a server's store to a client's store: the meter list, the live
// values and the alarms, in any order of arrival, and the refusal of a part with one bad element.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/MeterStoreMirrors.h"
#include "Quorvantis/remote/RemoteRegistry.h"

namespace qv::test {
namespace {

class MeterMirrorsTest : public MeterFixture {
protected:
    Device meter = [] {
        Device d;
        d.kind = ConnectionKind::demo;
        d.name = "Bühne links";
        return d;
    }();
    AlarmEvent raised = [] {
        AlarmEvent e;
        e.kind = AlarmEvent::Kind::raised;
        e.text = "P Σ zu hoch";
        return e;
    }();
    std::map<std::string, std::string> served;  // part name -> the server's snapshot

    void SetUp() override {
        MeterFixture::SetUp();
        RemoteRegistry::mirrors().clear();
        const auto list = nlohmann::ordered_json::array({meter.toJSON()}).dump();
        UserDefaults::standard().setData(DeviceStore::defaultsKey, std::vector<std::uint8_t>(list.begin(), list.end()));
        const auto log = nlohmann::ordered_json::array({raised.toJSON()}).dump();
        UserDefaults::standard().setData("alarmlog." + meter.id, std::vector<std::uint8_t>(log.begin(), log.end()));
        DeviceStore server;
        registerMeterStoreMirrors(server);
        for (const auto& [name, mirror] : RemoteRegistry::mirrors()) served[name] = mirror->remoteSnapshot();
        RemoteRegistry::mirrors().clear();
        clientMode->set(true);
    }
    void TearDown() override {
        RemoteRegistry::mirrors().clear();
        MeterFixture::TearDown();
    }
    void apply(const std::string& name, const std::string& bytes) { RemoteRegistry::mirrors().at(name)->applyRemote(bytes); }
};

TEST_F(MeterMirrorsTest, PartsThatArriveBeforeTheMeterListAreSkippedThenApplied) {
    ASSERT_EQ(served.size(), 3u);
    DeviceStore client;
    registerMeterStoreMirrors(client);
    apply("meteralarms", served["meteralarms"]);  // no such meter yet: skipped, no failure
    apply("meters", served["meters"]);
    EXPECT_TRUE(client.devices().empty());

    apply("meterconfig", served["meterconfig"]);
    ASSERT_EQ(client.devices().size(), 1u);
    EXPECT_EQ(client.devices()[0].name, "Bühne links");
    apply("meteralarms", served["meteralarms"]);
    const auto& events = client.monitor(meter.id)->alarms().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, raised.id);
    EXPECT_FALSE(events[0].acknowledged);
    EXPECT_EQ(nlohmann::json::parse(served["meters"])[0].count("alarms"), 0u) << "alarms travel in their own part";
}

TEST_F(MeterMirrorsTest, OneBadElementFailsThePartAndAnOlderServersListWithoutDashboardsIsRead) {
    DeviceStore client;
    registerMeterStoreMirrors(client);
    auto config = nlohmann::json::parse(served["meterconfig"]);
    config.erase("dashboards");
    apply("meterconfig", config.dump());
    ASSERT_EQ(client.devices().size(), 1u);

    auto alarms = nlohmann::json::parse(served["meteralarms"]);
    alarms.push_back({{"deviceID", meter.id}});  // no "alarms"
    EXPECT_THROW(apply("meteralarms", alarms.dump()), RemoteDecodingError);
    EXPECT_TRUE(client.monitor(meter.id)->alarms().events().empty()) << "nothing of a failed part is applied";
    for (const char* bytes : {"{}", "[1]", "kaputt"}) EXPECT_ANY_THROW(apply("meters", bytes)) << bytes;
}

}  // namespace
}  // namespace qv::test
