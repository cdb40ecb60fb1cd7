// The client's history loader: one fetch at a time, meters in order, the window before the newest
// update, the back-off after failures and the error text; and the "meters" mirror that drives it.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterHistoryLoader.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/MeterStoreMirrors.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv::test {
namespace {

class MeterHistoryLoaderTest : public MeterFixture {
protected:
    struct Asked {
        std::string id;
        Clock::WallTime since;
        MeterHistoryLoader::Done done;
    };
    std::vector<Asked> asked;
    std::vector<std::shared_ptr<DeviceMonitor>> monitors;

    MeterHistoryLoader::Fetch recordingFetch() {
        return [this](const std::string& id, Clock::WallTime since, MeterHistoryLoader::Done done) {
            asked.push_back({id, since, std::move(done)});
        };
    }
    void SetUp() override {
        MeterFixture::SetUp();
        RemoteClient::shared().lastError.reset();
        for (const char* name : {"A", "B", "C"}) {
            Device device;
            device.name = name;
            monitors.push_back(DeviceMonitor::make(device));
        }
    }
    static MeterHistoryRemoteState served(const DeviceMonitor& monitor, Clock::WallTime date) {
        MeterHistoryRemoteState answer;
        answer.deviceID = monitor.device().id;
        answer.history[19000] = {Sample{date, 230.0}};
        return answer;
    }
    static void fail(Asked& request) {
        request.done(std::nullopt, std::make_exception_ptr(std::runtime_error("Messgerät auf dem Server unbekannt")));
    }
};

TEST_F(MeterHistoryLoaderTest, FetchesOneMeterAtATimeInOrder) {
    MeterRemoteState state;
    state.deviceID = monitors[1]->device().id;
    state.lastUpdate = at(-60);
    monitors[1]->applyRemote(state);

    MeterHistoryLoader loader(recordingFetch());
    loader.next(monitors, fake.now());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, monitors[0]->device().id);
    EXPECT_EQ(asked[0].since, at(-900)) << "no update yet: the quarter of an hour before now";
    EXPECT_EQ(loader.loading(), monitors[0]->device().id);
    loader.next(monitors, fake.now());
    EXPECT_EQ(asked.size(), 1u) << "nothing is queued while a fetch is in flight";

    asked[0].done(served(*monitors[0], at(-1)), nullptr);
    EXPECT_TRUE(monitors[0]->remoteHistoryLoaded());
    EXPECT_EQ(monitors[0]->history().at(19000).size(), 1u);
    EXPECT_FALSE(loader.loading());
    loader.next(monitors, fake.now());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].id, monitors[1]->device().id);
    EXPECT_EQ(asked[1].since, at(-960)) << "the window ends at the meter's newest update";
}

TEST_F(MeterHistoryLoaderTest, FailuresBackOffPerMeterWithoutHoldingUpTheOthers) {
    MeterHistoryLoader loader(recordingFetch());
    const std::vector<std::shared_ptr<DeviceMonitor>> onlyA = {monitors[0]};
    const double waits[] = {30, 60, 120, 240, 480, 600, 600};
    for (int n = 1; n <= 7; ++n) {
        loader.next(onlyA, fake.now());
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(n));
        fail(asked.back());
        const auto retry = loader.retry().at(monitors[0]->device().id);
        EXPECT_EQ(retry.failures, n);
        EXPECT_EQ(retry.at, fake.now() + fromSeconds(waits[n - 1])) << "failure " << n;
        EXPECT_EQ(MeterHistoryLoader::backoffSeconds(n), waits[n - 1]);
        fake.advance(fromSeconds(waits[n - 1]) - fromSeconds(1));
        loader.next(onlyA, fake.now());
        EXPECT_EQ(asked.size(), static_cast<std::size_t>(n)) << "not due before its time";
        fake.advance(fromSeconds(1));  // exactly due
    }
    EXPECT_EQ(RemoteClient::shared().lastError, "Verlauf A: Messgerät auf dem Server unbekannt");
    EXPECT_EQ(RemoteClient::shared().lastErrorSource, RemoteClient::ErrorSource::action);

    // A waiting meter lets the next one go at once; a success clears its back-off.
    loader.next(monitors, fake.now());
    fail(asked.back());
    loader.next(monitors, fake.now());
    EXPECT_EQ(asked.back().id, monitors[1]->device().id);
    asked.back().done(served(*monitors[1], at(0)), nullptr);
    fake.advance(fromSeconds(600));
    loader.next(monitors, fake.now());
    EXPECT_EQ(asked.back().id, monitors[0]->device().id);
    asked.back().done(served(*monitors[0], at(0)), nullptr);
    EXPECT_EQ(loader.retry().count(monitors[0]->device().id), 0u);
    EXPECT_FALSE(loader.loading());
}

TEST_F(MeterHistoryLoaderTest, AnswerAfterTheLoaderEndedTouchesNothing) {
    auto loader = std::make_unique<MeterHistoryLoader>(recordingFetch());
    loader->next(monitors, fake.now());
    loader.reset();
    fail(asked[0]);
    asked[0].done(served(*monitors[0], at(0)), nullptr);
    EXPECT_FALSE(monitors[0]->remoteHistoryLoaded());
    EXPECT_FALSE(RemoteClient::shared().lastError);
}

TEST_F(MeterHistoryLoaderTest, MetersMirrorLoadsOnlyMetersItReached) {
    clientMode->set(true);
    DeviceStore client;
    for (const auto& device : client.devices()) client.deleteDevice(device.id);
    client.add(monitors[0]->device());
    MetersMirror mirror([&client] { return &client; }, recordingFetch());

    mirror.applyRemote("[]");
    EXPECT_TRUE(asked.empty()) << "an empty part leaves the loader idle";
    MeterRemoteState unknown;
    unknown.deviceID = monitors[1]->device().id;
    mirror.applyRemote(RemoteStateJSON::encode(nlohmann::json::array({unknown.toJSON()})));
    EXPECT_TRUE(asked.empty()) << "a meter outside the client's list is skipped";
    MeterRemoteState known;
    known.deviceID = monitors[0]->device().id;
    known.lastUpdate = at(-5);
    mirror.applyRemote(RemoteStateJSON::encode(nlohmann::json::array({unknown.toJSON(), known.toJSON()})));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, known.deviceID);
    EXPECT_EQ(asked[0].since, at(-905));
    EXPECT_EQ(mirror.history().loading(), known.deviceID);
    EXPECT_EQ(client.devices().size(), 1u);

    MetersMirror storeless([] { return static_cast<DeviceStore*>(nullptr); }, recordingFetch());
    EXPECT_NO_THROW(storeless.applyRemote("kein JSON")) << "without a store the bytes are not read";
    EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace qv::test
