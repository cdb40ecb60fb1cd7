// The meter store's mirrored parts between a server store and a client store in one process:
// the meter list reaches the client, live records skip meters the client does not have, and a
// part with one unreadable record is refused whole.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterStoreMirrors.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv::test {
namespace {

class MeterStoreMirrorsTest : public MeterFixture {
protected:
    std::unique_ptr<DeviceStore> server;
    Device first, second;

    void SetUp() override {
        MeterFixture::SetUp();
        server = std::make_unique<DeviceStore>();
        for (const auto& device : server->devices()) server->deleteDevice(device.id);
        first.name = "DC1";
        second.name = "DC2";
        server->add(first);
        server->add(second);
        SubMeter sub;
        sub.name = "Sub " + second.id.substr(0, 4);
        server->monitor(second.id)->subMeters().upsert(sub);
    }
    void TearDown() override {
        server.reset();
        MeterFixture::TearDown();
    }
    static MeterStoreLookup lookup(DeviceStore* store) {
        return [store] { return store; };
    }
};

TEST_F(MeterStoreMirrorsTest, ServerPartsListEveryMeterInStoreOrder) {
    server->monitor(first.id)->applyRemote([&] {
        MeterRemoteState s;
        s.deviceID = first.id;
        s.values = {{19000, 231.5}};
        return s;
    }());
    const auto meters = nlohmann::json::parse(MetersMirror(lookup(server.get())).remoteSnapshot());
    ASSERT_EQ(meters.size(), 2u);
    EXPECT_EQ(meters[0]["deviceID"], first.id);
    EXPECT_EQ(meters[1]["deviceID"], second.id);
    for (const auto& record : meters) {
        EXPECT_FALSE(record.contains("alarms"));
        EXPECT_FALSE(record.contains("subMeters"));
    }
    const auto alarms = nlohmann::json::parse(MeterAlarmsMirror(lookup(server.get())).remoteSnapshot());
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[1]["deviceID"], second.id);
    EXPECT_EQ(alarms[0]["subMeters"], nlohmann::json::array());
    ASSERT_EQ(alarms[1]["subMeters"].size(), 1u);
    EXPECT_EQ(alarms[1]["subMeters"][0]["name"], "Sub " + second.id.substr(0, 4));
    for (const char* key : {"config", "states", "events", "commLost"}) EXPECT_TRUE(alarms[0]["alarms"].contains(key)) << key;
    EXPECT_EQ(MetersMirror(lookup(nullptr)).remoteSnapshot(), "[]") << "no store: no meters";
}

TEST_F(MeterStoreMirrorsTest, AClientTakesTheListThenTheRecordsOfItsOwnMeters) {
    const auto configBody = MeterConfigMirror(lookup(server.get())).remoteSnapshot();
    auto live = nlohmann::json::parse(MetersMirror(lookup(server.get())).remoteSnapshot());
    live[0]["values"] = {{"19000", 229.0}};
    live[1]["values"] = {{"19000", 228.0}};
    auto unknown = live[0];
    unknown["deviceID"] = "00000000-0000-4000-8000-000000000000";
    live.push_back(unknown);

    clientMode->set(true);
    DeviceStore client;
    MeterConfigMirror config(lookup(&client));
    auto olderServer = nlohmann::json::parse(configBody);
    olderServer.erase("dashboards");
    config.applyRemote(RemoteStateJSON::encode(olderServer));
    ASSERT_EQ(client.devices().size(), 2u);
    EXPECT_EQ(client.devices()[0].id, first.id);
    config.applyRemote(configBody);

    // No server behind this client: the history loader's requests go nowhere.
    MetersMirror mirror(lookup(&client), [](const std::string&, Clock::WallTime, MeterHistoryLoader::Done) {});
    auto broken = live;
    broken[1].erase("okCount");
    EXPECT_THROW(mirror.applyRemote(RemoteStateJSON::encode(broken)), RemoteDecodingError);
    EXPECT_TRUE(client.monitor(first.id)->values().empty()) << "nothing of a refused part is applied";

    mirror.applyRemote(RemoteStateJSON::encode(live));
    EXPECT_EQ(client.monitor(first.id)->values().at(19000), 229.0);
    EXPECT_EQ(client.monitor(second.id)->values().at(19000), 228.0);
    EXPECT_EQ(client.devices().size(), 2u) << "a record of an unknown meter adds nothing";
}

}  // namespace
}  // namespace qv::test
