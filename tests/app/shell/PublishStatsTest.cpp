// The publication statistics: the line format, appending or creating the file, counting the
// announcements of the store, the network monitor and the meters per 10-second period, and the
// variable that switches it on.
#include "Quorvantis/shell/PublishStats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string publishFileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PublishStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PublishStats::resetForTests();
        UserDefaults::standard().remove(DeviceStore::defaultsKey);
        folder = fs::temp_directory_path() / ("qv-publish-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        PublishStats::resetForTests();
        ::unsetenv(PublishStats::variable);
        fs::remove_all(folder);
    }
    FakeClock fake;
    ScopedClock useClock{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    fs::path folder;
};

TEST_F(PublishStatsTest, LineHoldsTheUTCTimeAndTheLabelsInByteOrder) {
    const auto time = std::chrono::system_clock::from_time_t(1740824120);  // 2025-03-01 10:15:20 UTC
    EXPECT_EQ(PublishStats::line(time, {}), "2025-03-01T10:15:20Z \n");
    EXPECT_EQ(PublishStats::line(time, {{"NetworkMonitor", 10}, {"Messgeräte", 40}, {"DeviceStore", 2}}),
              "2025-03-01T10:15:20Z DeviceStore=2 Messgeräte=40 NetworkMonitor=10\n");
}

TEST_F(PublishStatsTest, WriteCreatesThenAppendsAndIgnoresErrors) {
    const auto file = folder / "stats.txt";
    PublishStats::write(file.string(), "eins\n");
    PublishStats::write(file.string(), "zwei\n");
    EXPECT_EQ(publishFileText(file), "eins\nzwei\n");
    PublishStats::write("", "weg\n");
    PublishStats::write((folder / "datei" / "unter" / "einer" / "datei").string(), "x\n");
    std::ofstream(folder / "blockiert") << "";
    PublishStats::write((folder / "blockiert" / "stats.txt").string(), "x\n");  // a file is in the way
    SUCCEED();
}

TEST_F(PublishStatsTest, WithoutTheVariableNothingStarts) {
    ::unsetenv(PublishStats::variable);
    DeviceStore store;
    PublishStats::start(store, nullptr);
    EXPECT_FALSE(PublishStats::isRunning());
}

TEST_F(PublishStatsTest, CountsEachPeriodAndStartsOnlyOnce) {
    const auto file = folder / "stats.txt";
    ::setenv(PublishStats::variable, file.c_str(), 1);
    DeviceStore store;
    Device a, b;
    a.kind = b.kind = ConnectionKind::demo;
    a.autoConnect = b.autoConnect = false;
    store.add(a);
    store.add(b);
    NetworkMonitor net("publish.test.net", {});
    PublishStats::start(store, &net);
    PublishStats::start(store, &net);  // a second call changes nothing
    ASSERT_TRUE(PublishStats::isRunning());

    // Both meters count under one label; the store's own announcements under its label.
    store.monitor(a.id)->onChange();
    store.monitor(b.id)->onChange();
    store.monitor(b.id)->onChange();
    store.onChange();
    loop.advance(std::chrono::seconds(10));
    const auto first = publishFileText(file);
    ASSERT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
    EXPECT_NE(first.find("Z DeviceStore=1 Messgeräte=3\n"), std::string::npos) << first;

    // A quiet period: the time and one blank only; the counts started afresh.
    loop.advance(std::chrono::seconds(10));
    const auto both = publishFileText(file);
    const auto second = both.substr(first.size());
    EXPECT_EQ(second.size(), std::string("2024-01-01T00:00:20Z \n").size()) << second;
    EXPECT_EQ(second.back(), '\n');
    EXPECT_EQ(second[second.size() - 2], ' ');
}

}  // namespace
}  // namespace qv
