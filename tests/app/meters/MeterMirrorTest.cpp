// Client mode: the mirrored record of a meter, its JSON form, and the merge of a fetched history.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv::test {
namespace {

class MeterMirrorTest : public MeterFixture {
protected:
    void SetUp() override {
        MeterFixture::SetUp();
        clientMode->set(true);
        monitor = DeviceMonitor::make(Device{});
    }

    MeterRemoteState record(std::optional<double> lastUpdate) const {
        MeterRemoteState s;
        s.deviceID = monitor->device().id;
        s.status = MeterStatus::online();
        s.running = true;
        s.values = {{19000, 230.0}};
        if (lastUpdate) s.lastUpdate = at(*lastUpdate);
        return s;
    }

    // The server's records of seconds from ... to, each with its second as the value of 19000.
    void mirrorSeconds(DeviceMonitor& client, int from, int to) const {
        for (int i = from; i <= to; ++i) {
            auto r = record(i);
            r.values = {{19000, double(i)}};
            client.applyRemote(r);
        }
    }

    std::shared_ptr<DeviceMonitor> monitor;
};

TEST_F(MeterMirrorTest, HistoryGrowsOnlyWithNewerRecords) {
    monitor->applyRemote(record(10));
    EXPECT_EQ(monitor->history().at(19000).size(), 1u);
    monitor->applyRemote(record(10));  // the same record again
    EXPECT_EQ(monitor->history().at(19000).size(), 1u);
    monitor->applyRemote(record(10.001));
    EXPECT_EQ(monitor->history().at(19000).size(), 2u);
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_EQ(monitor->status(), MeterStatus::online());

    monitor->applyRemote(record(std::nullopt));
    EXPECT_EQ(monitor->history().at(19000).size(), 2u);
    EXPECT_FALSE(monitor->lastUpdate());
}

TEST_F(MeterMirrorTest, MissingOptionalFieldsClearTheirState) {
    auto full = record(1);
    full.recordingFile = "x.csv";
    full.notDelivered = std::vector<int>{10085};
    full.measuresNeutral = true;
    full.identity = MeterIdentity{7001234, 510, std::nullopt};
    monitor->applyRemote(full);
    ASSERT_TRUE(monitor->recordingURL());
    EXPECT_EQ(monitor->recordingURL()->filename(), "x.csv");
    EXPECT_EQ(monitor->notDelivered(), std::set<int>{10085});
    EXPECT_TRUE(monitor->measuresNeutral());
    EXPECT_EQ(monitor->identity()->serial, 7001234);

    monitor->applyRemote(record(2));
    EXPECT_FALSE(monitor->recordingURL());
    EXPECT_TRUE(monitor->notDelivered().empty());
    EXPECT_FALSE(monitor->measuresNeutral());
    EXPECT_FALSE(monitor->identity());
}

TEST_F(MeterMirrorTest, StatusChangesReachTheBlackboxOnlyWhenTheyDiffer) {
    int reports = 0;
    MeterHooks::shared().blackboxStatus = [&](auto&, auto&, auto&, const MeterStatus&, bool, auto) { ++reports; };
    auto s = record(1);
    s.status = MeterStatus::error("Zeitüberschreitung \u2013 Gerät antwortet nicht");
    monitor->applyRemote(s);
    monitor->applyRemote(s);
    EXPECT_EQ(reports, 1);
    s.status = MeterStatus::error("Verbindung wurde vom Gerät geschlossen");
    monitor->applyRemote(s);
    EXPECT_EQ(reports, 2);
}

TEST_F(MeterMirrorTest, FetchedHistoryReplacesTheLocalSamplesUpToItsLastOne) {
    auto localAt = [&](double s, double v) {
        auto r = record(s);
        r.values = {{19000, v}, {19026, v * 10}};
        monitor->applyRemote(r);
    };
    localAt(4, 1);
    localAt(5, 2);
    localAt(6, 3);
    MeterHistoryRemoteState answer;
    answer.deviceID = monitor->device().id;
    answer.history[19000] = {{at(3), 100}, {at(5), 101}};  // ends at second 5
    answer.history[19050] = {{at(2), 50}};                 // known only to the server
    monitor->applyRemoteHistory(answer);

    EXPECT_EQ(samples(monitor->history().at(19000)), (std::vector<Sample>{{at(3), 100}, {at(5), 101}, {at(6), 3}}));
    EXPECT_EQ(monitor->history().at(19026).size(), 3u) << "nur lokal bekannt: alles bleibt";
    EXPECT_EQ(monitor->history().at(19050).size(), 1u);
    EXPECT_TRUE(monitor->remoteHistoryLoaded());
}

TEST_F(MeterMirrorTest, FetchedHistoryMergesWithAWrappedLocalHistoryWithinTheLimit) {
    struct Case {
        int servedFrom, servedTo;  // the server's samples, one a second, value 10000 + second
        std::size_t size;
        int first, last;           // seconds of the oldest and newest sample after the merge
    };
    const Case cases[] = {
        {3000, 3500, 1001, 3000, 4000},  // the server's samples, then the local ones after its last
        {-399, 3500, 3798, 203, 4000},   // 4400 together: cut back as if appended one by one
    };
    for (const auto& c : cases) {
        auto client = DeviceMonitor::make(Device{});
        mirrorSeconds(*client, 1, 4000);  // cut back and wrapped around: holds 302 ... 4000
        MeterHistoryRemoteState answer;
        for (int s = c.servedFrom; s <= c.servedTo; ++s) answer.history[19000].push_back({at(s), 10000.0 + s});
        client->applyRemoteHistory(answer);

        const auto merged = samples(client->history().at(19000));
        ASSERT_EQ(merged.size(), c.size) << c.servedFrom;
        EXPECT_EQ(merged.front().date, at(c.first));
        EXPECT_EQ(merged.back(), (Sample{at(c.last), double(c.last)}));
        for (std::size_t i = 1; i < merged.size(); ++i) {
            ASSERT_EQ(merged[i].date, merged[i - 1].date + std::chrono::seconds(1)) << i;
            const bool served = merged[i].date <= at(c.servedTo);
            ASSERT_DOUBLE_EQ(merged[i].value, toSeconds(merged[i].date - start) + (served ? 10000 : 0)) << i;
        }
    }
}

TEST_F(MeterMirrorTest, ServerAnswersTheHistorySinceADateOldestFirst) {
    clientMode->set(false);
    auto server = DeviceMonitor::make(Device{});
    for (int i = 1; i <= 4300; ++i) server->applyValues({{19000, double(i)}}, at(i), 0);  // holds 603 ... 4300
    struct Case {
        std::optional<double> since;
        std::size_t count;
        double first;
    };
    const Case cases[] = {
        {std::nullopt, 3698, 603},
        {100, 3698, 603},    // before the oldest kept sample
        {4000, 300, 4001},   // strictly later than since
        {4299.5, 1, 4300},
        {4300, 0, 0},
    };
    for (const auto& c : cases) {
        const auto answer = server->remoteHistory(c.since ? std::optional(at(*c.since)) : std::nullopt);
        const auto& list = answer.history.at(19000);
        ASSERT_EQ(list.size(), c.count) << c.since.value_or(-1);
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i], (Sample{at(c.first + double(i)), c.first + double(i)})) << i;
    }
}

TEST_F(MeterMirrorTest, RecordTravelsThroughTheClientServerCoder) {
    clientMode->set(false);
    auto server = DeviceMonitor::make(Device{});
    server->applyValues({{19000, 230.25}, {19002, std::numeric_limits<double>::quiet_NaN()}, {10085, 1.0}}, at(1), 0.02);
    const auto state = server->remoteState();
    const auto text = RemoteStateJSON::encode(state.toJSON());
    EXPECT_NE(text.find("\"19002\":\"nan\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"lastUpdate\":1704067201"), std::string::npos) << "Sekunden seit 1970";
    EXPECT_EQ(text.find("\"notDelivered\""), std::string::npos) << "leer: weggelassen";
    EXPECT_NE(text.find("\"measuresNeutral\":true"), std::string::npos);

    const auto back = MeterRemoteState::fromJSON(RemoteStateJSON::decode(text));
    EXPECT_EQ(back.deviceID, state.deviceID);
    EXPECT_EQ(back.status, MeterStatus::online());
    EXPECT_FALSE(back.running);
    EXPECT_DOUBLE_EQ(back.values.at(19000), 230.25);
    EXPECT_TRUE(std::isnan(back.values.at(19002)));
    EXPECT_EQ(back.lastUpdate, at(1));
    EXPECT_EQ(back.okCount, 1);
    EXPECT_EQ(back.minTimes.at(19000), at(1));

    auto json = RemoteStateJSON::decode(text);
    json.erase("okCount");
    EXPECT_THROW(MeterRemoteState::fromJSON(json), RemoteDecodingError);
    json = RemoteStateJSON::decode(text);
    json["values"]["x1"] = 3;
    EXPECT_THROW(MeterRemoteState::fromJSON(json), RemoteDecodingError);
    json = RemoteStateJSON::decode(text);
    json["running"] = "ja";
    EXPECT_THROW(MeterRemoteState::fromJSON(json), RemoteDecodingError);

    const auto history = server->remoteHistory(at(0.5));
    EXPECT_EQ(history.history.at(19000).size(), 1u);
    EXPECT_TRUE(server->remoteHistory(at(1)).history.at(19000).empty()) << "streng später als since";
    const auto historyBack = MeterHistoryRemoteState::fromJSON(RemoteStateJSON::decode(RemoteStateJSON::encode(history.toJSON())));
    EXPECT_EQ(historyBack.history.at(19000), history.history.at(19000));
}

}  // namespace
}  // namespace qv::test
