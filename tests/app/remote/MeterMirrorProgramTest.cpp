// The meter mirrors between the real program as a test server (with its simulated meter on
// loopback) and this process as the client: the meter list, the live figures and the recent
// history reach a client's store through the same mirrors and history loader a client program
// uses; the history request travels as the signed action "meter.history".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <optional>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/meters/MeterStoreMirrors.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "app/remote/RemoteProgramClient.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qvtest {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// This process as a client: client mode, a data folder of its own, a main queue.
class MirrorClientSide {
    std::optional<qvtest::ClientModeGuard> clientMode_;  // forced once the data folder is set

public:
    MirrorClientSide() : data_(std::filesystem::temp_directory_path() / ("qv-mirror-client-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        ::setenv("QUORVANTIS_DATA", data_.c_str(), 1);
        clientMode_.emplace(true);
    }
    ~MirrorClientSide() {
        clientMode_.reset();
        ::unsetenv("QUORVANTIS_DATA");
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

private:
    std::filesystem::path data_;
    qv::RunLoopMainQueue loop_;
    qv::ScopedMainQueue useLoop_{loop_};
};

std::string mirroredPart(const SmallClient& client, const std::string& name) {
    const auto frame = client.send("GET", "/api/v2/state?parts=" + name + ":-", "");
    for (const auto& part : qv::RemoteFrames::decode(frame.body))
        if (part.name == name && part.data) return *part.data;
    return {};
}

TEST(MeterMirrorProgram, ClientShowsTheServersMeterFiguresAndHistory) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    // The server polls its simulated meter; a few polls give it a history worth fetching.
    json served;
    ASSERT_TRUE(waitFor(
        [&] {
            served = json::parse(mirroredPart(client, "meters"), nullptr, false);
            return served.is_array() && served.size() == 1 && served[0].value("okCount", 0) >= 3;
        },
        60s))
        << served << server.output();
    EXPECT_FALSE(served[0].contains("alarms"));
    EXPECT_FALSE(served[0].contains("subMeters"));

    MirrorClientSide side;
    qv::DeviceStore store;
    for (const auto& device : store.devices()) store.deleteDevice(device.id);
    std::vector<std::string> asked;
    std::vector<int> statuses;
    qv::MeterConfigMirror config([&store] { return &store; });
    qv::MetersMirror meters([&store] { return &store; },
                            [&](const std::string& id, qv::Clock::WallTime since, qv::MeterHistoryLoader::Done done) {
                                asked.push_back(id);
                                const auto body = qv::RemoteStateJSON::encode(qv::MeterHistoryRequest{id, since}.toJSON());
                                const auto answer = client.send("POST", "/api/v2/action/meter.history", body);
                                statuses.push_back(answer.status);
                                if (answer.status != 200)
                                    return done(std::nullopt, std::make_exception_ptr(std::runtime_error(answer.body)));
                                done(qv::MeterHistoryRemoteState::fromJSON(qv::RemoteStateJSON::decode(answer.body)), nullptr);
                            });

    meters.applyRemote(served.dump());
    EXPECT_TRUE(asked.empty()) << "no meter list yet: nothing is reached, nothing fetched";
    config.applyRemote(mirroredPart(client, "meterconfig"));
    ASSERT_EQ(store.devices().size(), 1u);
    const std::string id = store.devices()[0].id;
    EXPECT_EQ(id, served[0]["deviceID"]);

    const auto live = json::parse(mirroredPart(client, "meters"));
    meters.applyRemote(live.dump());
    const auto monitor = store.monitor(id);
    ASSERT_TRUE(monitor);
    ASSERT_FALSE(monitor->values().empty());
    EXPECT_EQ(monitor->values().size(), live[0]["values"].size());
    EXPECT_EQ(monitor->values().at(19000), live[0]["values"]["19000"].get<double>());

    ASSERT_EQ(asked, std::vector<std::string>{id});
    EXPECT_EQ(statuses, std::vector<int>{200});
    EXPECT_TRUE(monitor->remoteHistoryLoaded());
    ASSERT_TRUE(monitor->history().count(19000));
    EXPECT_GE(monitor->history().at(19000).size(), 3u) << "the server's polls before the client came";
    EXPECT_FALSE(meters.history().loading());

    meters.applyRemote(mirroredPart(client, "meters"));
    EXPECT_EQ(asked.size(), 1u) << "a meter's history is fetched once";

    const auto unknown = client.send("POST", "/api/v2/action/meter.history",
                                     qv::RemoteStateJSON::encode(qv::MeterRef{qv::UUIDText::random()}.toJSON()));
    EXPECT_EQ(unknown.status, 500);
    EXPECT_EQ(json::parse(unknown.body, nullptr, false), json({{"error", "Messgerät auf dem Server unbekannt"}}));
}

}  // namespace
}  // namespace qvtest
