// The one-time auto-connect migration: window bounds, marker file, log lines.
#include <gtest/gtest.h>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/energy/MeterMigration.h"
#include "Quorvantis/base/StoredJSON.h"
#include "platform/AtomicFile.h"
#include "app/meters/MeterTestSupport.h"
#include "support/ReadOnlyFolder.h"

namespace {

using qv::MeterMigration;
using qv::MinuteRow;

class MeterMigrationTest : public qv::test::MeterFixture {
protected:
    static qv::Device off(const std::string& name) {
        qv::Device d;
        d.kind = qv::ConnectionKind::demo;
        d.name = name;
        return d;
    }
    static void storeList(const std::vector<qv::Device>& devices) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& d : devices) array.push_back(d.toJSON());
        qv::UserDefaults::standard().set(qv::DeviceStore::defaultsKey, *qv::StoredJSON::data(array));
    }
    // Rows at the given minute starts, whatever the asked range.
    static MeterMigration::MinuteSource rowsAt(std::map<std::string, std::vector<std::int64_t>> minutes) {
        return [minutes](const std::string& key, auto, auto) {
            std::vector<MinuteRow> rows;
            if (const auto it = minutes.find(key); it != minutes.end())
                for (auto t : it->second) rows.push_back(MinuteRow{t, 30, {}, {}});
            return rows;
        };
    }
    std::vector<std::string> lines;
    MeterMigration::Log collect = [this](const std::string& line) { lines.push_back(line); };
};

}  // namespace

TEST_F(MeterMigrationTest, WindowBoundIsInclusiveAndOnlyMetersWithTheSettingOffCount) {
    // A start on a whole minute: the row exactly 900 s before it counts, one minute earlier not.
    const auto now = qv::dateOfMinute(qv::minuteIndex(fake.now()));
    const auto m = qv::minuteIndex(now);
    auto edge = off("Kante"), before = off("davor"), on = off("an");
    on.autoConnect = true;
    const auto candidates = MeterMigration::candidates(
        {edge, before, on}, now,
        rowsAt({{"meter:" + edge.id, {m - 15}}, {"meter:" + before.id, {m - 16}}, {"meter:" + on.id, {m - 1}}}));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].device.id, edge.id);
    EXPECT_EQ(candidates[0].last, qv::dateOfMinute(m - 15));
}

TEST_F(MeterMigrationTest, MarkerHoldsTheStartAndTheOneLineNames) {
    const auto now = qv::Clock::WallTime(std::chrono::seconds(1'772'351'100));  // 2026-03-01T07:45:00Z
    const auto m = qv::minuteIndex(now);
    const auto ran = off("Bühne\nlinks"), idle = off("Licht");
    storeList({ran, idle});
    qv::DeviceStore store;
    const auto marker = data / "sub" / "h1-migriert";
    const auto names = MeterMigration::runOnce(store, now, marker, rowsAt({{"meter:" + ran.id, {m - 2}}}), collect);
    EXPECT_EQ(names, std::vector<std::string>{"Bühne\nlinks"});
    EXPECT_EQ(qv::readFile(marker), "2026-03-01T07:45:00Z\nBühne links\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Messgerät „Bühne links“: Beim Start automatisch verbinden eingeschaltet – lieferte bis ", 0), 0u);
    const std::string tail = " Werte (einmalig nach dem Update, H1)";  // after the local "HH:mm" of 07:43 UTC
    EXPECT_TRUE(lines[0].ends_with(":43" + tail)) << lines[0];
    EXPECT_TRUE(store.monitor(ran.id)->isRunning());
    EXPECT_FALSE(store.monitor(idle.id)->isRunning());
    for (auto& monitor : store.allMonitors()) monitor->stop();
}

TEST_F(MeterMigrationTest, NoCandidateStillLogsTheSummaryAndWritesTheMarker) {
    storeList({off("nie")});
    qv::DeviceStore store;
    const auto marker = data / "h1-migriert";
    EXPECT_TRUE(MeterMigration::runOnce(store, fake.now(), std::nullopt, rowsAt({}), collect).empty());
    EXPECT_EQ(lines, std::vector<std::string>{"Einmalige Prüfung „Beim Start automatisch verbinden“ (H1): 0 Messgerät(e) eingeschaltet"});
    EXPECT_EQ(qv::readFile(marker), MeterMigration::isoUTC(fake.now()) + "\n\n");  // in the data folder
    lines.clear();
    EXPECT_TRUE(MeterMigration::runOnce(store, fake.now(), std::nullopt, rowsAt({}), collect).empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(MeterMigrationTest, UnwritableMarkerLetsTheCheckRunAgain) {
    storeList({off("nie")});
    const auto folder = data / "ro";
    std::filesystem::create_directories(folder);
    qv::DeviceStore store;  // made before the child starts: the child only runs the check
    const auto run = qv::test::runWithFolderReadOnly(folder, [&] {
        MeterMigration::runOnce(store, fake.now(), folder / "h1-migriert", rowsAt({}), collect);
        MeterMigration::runOnce(store, fake.now(), folder / "h1-migriert", rowsAt({}), collect);
        return std::to_string(lines.size());
    });
    if (!run.ready) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.output, "2");  // both runs logged their summary
}
