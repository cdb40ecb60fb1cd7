// The energy work queue under a burst of jobs, and the archive status answered through the remote
// action table.
#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/RunLoopMainQueue.h"

using namespace std::chrono_literals;

TEST(EnergyWorkBurst, TwelveJobsRunOneAtATimeOffTheMainThread) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> inside{0}, highest{0}, onMain{0};
    int done = 0, refused = 0;
    for (int i = 0; i < 12; ++i)
        qv::EnergyWork::run<bool>(
            [&] {
                const int now = ++inside;
                for (int seen = highest; now > seen && !highest.compare_exchange_weak(seen, now);) {
                }
                if (std::this_thread::get_id() == mainThread) ++onMain;
                std::this_thread::sleep_for(20ms);  // a job that takes a while, so the others queue up
                --inside;
                return true;
            },
            [&](std::optional<bool> value, std::exception_ptr error) {
                if (error) ++refused;
                else if (value && *value) ++done;
            });
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(qv::EnergyWork::waiting(), 8u);
    ASSERT_TRUE(queue.runUntil([&] { return done == 9; }, 30s));
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(onMain, 0);
    EXPECT_FALSE(qv::EnergyWork::running());
    EXPECT_EQ(qv::EnergyWork::waiting(), 0u);
}

TEST(ArchiveRemoteStatus, EnergieArchivAnswersTheStatus) {
    qv::RunLoopMainQueue queue;
    qv::ScopedMainQueue use(queue);
    const auto folder = std::filesystem::temp_directory_path() / ("qv-archive-remote-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto& archive = qv::EnergyArchive::shared();
    archive.useTestFolder(folder);
    archive.append("meter:A", "A", qv::MinuteRow{29'495'520, 1, {}, {}});
    qv::EnergySeries::registerRemote(false);
    std::optional<std::string> answer;
    qv::RemoteActions::handle("energie.archiv", "", [&](std::optional<std::string> bytes, std::exception_ptr) {
        answer = bytes.value_or("-");
    });
    ASSERT_TRUE(queue.runUntil([&] { return answer.has_value(); }, 10s));
    const auto json = qv::RemoteStateJSON::decode(*answer);
    EXPECT_EQ(json.at("days"), 1);
    EXPECT_EQ(json.at("newest"), "2026-01-30");
    EXPECT_EQ(json.at("folder"), folder.string());
    EXPECT_EQ(json.at("active"), true);
    archive.useTestFolder(std::nullopt);
    std::filesystem::remove_all(folder);
}
