#include "Quorvantis/remote/SettingsStore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <optional>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

using nlohmann::json;

class SettingsStoreWrite : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::vector<std::pair<std::string, std::optional<json>>> uploads;
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced by each test, let go with the fixture

    SettingsStoreWrite() {
        SettingsStore::setUpload([this](const std::string& k, const std::optional<json>& v) { uploads.emplace_back(k, v); });
        RemoteSync::setSynced(false);
        RemoteSync::setApplying(false);
        UserDefaults::standard().remove("network.v1");
    }
    ~SettingsStoreWrite() override {
        SettingsStore::setUpload(nullptr);
        clientMode.reset();
        RemoteSync::setSynced(false);
        RemoteSync::setApplying(false);
        UserDefaults::standard().remove("network.v1");
    }
};

TEST_F(SettingsStoreWrite, StandaloneWritesAndRemovesLocally) {
    clientMode.emplace(false);
    SettingsStore::set(json("a"), "network.v1");
    EXPECT_EQ(UserDefaults::standard().get("network.v1"), json("a"));
    SettingsStore::set(std::nullopt, "network.v1");
    EXPECT_FALSE(UserDefaults::standard().get("network.v1"));
    EXPECT_TRUE(uploads.empty());
}

TEST_F(SettingsStoreWrite, ClientSendsOnlyWhenSyncedAndNotApplying) {
    clientMode.emplace(true);
    SettingsStore::set(json(1), "network.v1");  // before the first synchronisation
    RemoteSync::setSynced(true);
    {
        ScopedRemoteApplying applying;
        SettingsStore::set(json(2), "network.v1");  // while server state is applied
    }
    SettingsStore::set(json(3), "network.v1");
    SettingsStore::set(std::nullopt, "network.v1");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].second, json(3));
    EXPECT_FALSE(uploads[1].second);
    EXPECT_FALSE(UserDefaults::standard().get("network.v1"));  // nothing written locally
}

TEST_F(SettingsStoreWrite, ClientWriteFromAnotherThreadArrivesOnTheMainQueueInOrder) {
    clientMode.emplace(true);
    RemoteSync::setSynced(true);
    std::thread worker([] {
        SettingsStore::set(json("erst"), "network.v1");
        SettingsStore::set(json("dann"), "network.v1");
    });
    worker.join();
    EXPECT_TRUE(uploads.empty());  // returned before the hand-over
    loop.drain();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].second, json("erst"));
    EXPECT_EQ(uploads[1].second, json("dann"));
}

}  // namespace
}  // namespace qv
