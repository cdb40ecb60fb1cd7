// The archive's housekeeping with a fake clock and given disk figures: retention, size limit, disk
// limit and pause; what it must never delete; the disk query's time-out; and a real small tmpfs.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/TimedFileCheck.h"
#include "platform/AtomicFile.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

using qv::EnergyArchive;
using qv::MinuteRow;

namespace {
constexpr std::int64_t keepJan30 = 29'495'520;  // 2026-01-30 00:00 UTC
}  // namespace

// A test folder for the shared archive, a fake clock at 2026-01-30 12:00 UTC, and day folders of
// one 400,000-byte day file each.
struct HousekeepingFixture : ::testing::Test {
    std::filesystem::path folder;
    qv::FakeClock fake{qv::dateOfMinute(keepJan30 + 12 * 60)};
    qv::ScopedClock useClock{fake};
    EnergyArchive& archive = EnergyArchive::shared();
    std::optional<EnergyArchive::DiskUsage> disk;

    void SetUp() override {
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("qv-keep-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        EnergyArchive::Config config;
        config.retentionDays = 7;
        config.maxMB = 1;  // below the settings' minimum: allowed in test mode
        config.maxDiskPercent = 80;
        archive.useTestFolder(folder, config);
        archive.setDiskUsageOverride([this] { return disk; });
    }
    void TearDown() override {
        archive.useTestFolder(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void dayFile(const std::string& day, std::size_t bytes = 400'000, const std::string& key = "meter:A") const {
        std::filesystem::create_directories(folder / day);
        std::string text = EnergyArchive::header(key, "A");
        text.resize(bytes, '\n');
        std::ofstream(folder / day / EnergyArchive::fileName(key)) << text;
    }
    std::vector<std::string> days() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void run() { archive.housekeeping(fake.now()); }
};

TEST_F(HousekeepingFixture, RetentionSizeAndDiskLimitsThenPauseAndResume) {
    for (const char* day : {"2026-01-20", "2026-01-25", "2026-01-29", "2026-01-30"}) dayFile(day);
    const struct {
        double percent;
        std::int64_t free;
        std::vector<std::string> left;
        bool paused;
        std::int64_t deleted;
    } steps[] = {
        // Retention takes 01-20 (before 01-23); 1.2 MB is over 1 MB, so 01-25 goes too.
        {40, 50'000'000'000, {"2026-01-29", "2026-01-30"}, false, 2},
        // The disk is full: 01-29 goes; today's folder is never deleted, so the archive pauses.
        {85, 50'000'000'000, {"2026-01-30"}, true, 3},
        // Under 2 GB free counts as full whatever the percentage.
        {50, 1'500'000'000, {"2026-01-30"}, true, 3},
        {50, 5'000'000'000, {"2026-01-30"}, false, 3},
    };
    for (const auto& step : steps) {
        disk = EnergyArchive::DiskUsage{step.percent, step.free};
        run();
        EXPECT_EQ(days(), step.left) << step.percent;
        EXPECT_EQ(archive.paused(), step.paused) << step.percent;
        EXPECT_EQ(archive.status().deleted, step.deleted) << step.percent;
        if (step.paused) {
            EXPECT_NE(archive.problem().value_or("").find("angehalten"), std::string::npos);
            archive.append("meter:Z", "Z", MinuteRow{keepJan30 + 700, 1, {}, {}});
            EXPECT_FALSE(std::filesystem::exists(folder / "2026-01-30" / "meter_Z.txt"));
            EXPECT_FALSE(archive.status().active);
        } else {
            EXPECT_FALSE(archive.problem());
        }
    }
}

TEST_F(HousekeepingFixture, PauseTextsNameTheFiguresAndTheLimits) {
    dayFile("2026-01-30", 1'200'000);
    disk = EnergyArchive::DiskUsage{85, 50'000'000'000};
    run();
    EXPECT_EQ(archive.problem(), "Platte zu 85 % voll bzw. unter 2 GB frei (Grenze 80 %) – Archiv angehalten");
    disk = EnergyArchive::DiskUsage{40, 50'000'000'000};
    run();
    EXPECT_EQ(archive.problem(), "Größengrenze 1 MB schon mit einem Tag erreicht – Archiv angehalten");
    // Exactly at the limit is full; exactly 2 GB free is not.
    std::filesystem::remove_all(folder / "2026-01-30");
    dayFile("2026-01-30", 1000);
    disk = EnergyArchive::DiskUsage{80, 50'000'000'000};
    run();
    EXPECT_TRUE(archive.paused());
    disk = EnergyArchive::DiskUsage{79.9, 2'000'000'000};
    run();
    EXPECT_FALSE(archive.paused());
}

TEST_F(HousekeepingFixture, OnlyTheArchivesOwnDayFoldersAreTouched) {
    dayFile("2026-01-10");
    dayFile("2026-01-30", 1000);
    // Date-named folders of someone else in the same folder: photos, an empty one, a stray text file.
    std::filesystem::create_directories(folder / "2026-01-11");
    std::ofstream(folder / "2026-01-11" / "bild.jpg") << "JPEG";
    std::filesystem::create_directories(folder / "2026-01-12");
    std::filesystem::create_directories(folder / "2026-01-13");
    std::ofstream(folder / "2026-01-13" / "liste.txt") << "Kabel\n";
    std::filesystem::create_directories(folder / "2026-01-14");
    std::ofstream(folder / "2026-01-14" / "meter_A.txt") << EnergyArchive::header("meter:A", "A");
    std::ofstream(folder / "2026-01-14" / "bild.jpg") << "JPEG";
    std::ofstream(folder / "2026-01-09") << "a file named like a day";
    disk = EnergyArchive::DiskUsage{10, 50'000'000'000};
    run();
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-11", "2026-01-12", "2026-01-13", "2026-01-14", "2026-01-30"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "2026-01-09"));
    const auto status = archive.status();
    EXPECT_EQ(status.days, 1);
    EXPECT_EQ(status.oldest, "2026-01-30");
    EXPECT_EQ(status.deleted, 1);
}

TEST_F(HousekeepingFixture, AClockInTheFutureNeverWipesTheArchive) {
    for (const char* day : {"2026-01-24", "2026-01-27", "2026-01-29", "2026-01-30"}) dayFile(day, 1000);
    disk = EnergyArchive::DiskUsage{10, 50'000'000'000};
    run();
    EXPECT_EQ(days().size(), 4u);
    // The wall clock leaps ten years ahead; a row of that "day" arrives and two hours pass.
    fake.setNow(qv::dateOfMinute(keepJan30 + 3653 * 1440));
    archive.append("meter:A", "A", MinuteRow{keepJan30 + 3653 * 1440, 1, {}, {}});
    fake.advance(2h);
    run();
    EXPECT_EQ(days().size(), 5u);
    // Real time passing still ages the archive: four days later 01-24 is past the retention.
    fake.advance(4 * 24h);
    run();
    EXPECT_EQ(days().front(), "2026-01-27");

    // A process that starts with the clock already far ahead counts from its newest day folder.
    archive.useTestFolder(folder, archive.config());
    archive.setDiskUsageOverride([this] { return disk; });
    std::filesystem::remove_all(folder / EnergyArchive::dayName(keepJan30 + 3653 * 1440));
    fake.setNow(qv::dateOfMinute(keepJan30 + 3653 * 1440));
    run();
    EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-27", "2026-01-29", "2026-01-30"}));
}

TEST(ArchiveDiskQuery, AQuestionThatHangsGivesNoAnswerAfterItsTimeOut) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    const auto answer = qv::timedFileCheck<int>(
        [&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            return std::optional<int>(1);
        },
        50ms);
    EXPECT_FALSE(answer);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(qv::timedFileCheck<int>([] { return std::optional<int>(7); }, 10s), 7);
    // statvfs of a real tmpfs answers with its figures.
    const auto shm = EnergyArchive::diskUsageOf("/dev/shm");
    if (!shm) GTEST_SKIP() << "no /dev/shm";
    EXPECT_GE(shm->percent, 0.0);
    EXPECT_LE(shm->percent, 100.0);
    EXPECT_GT(shm->free, 0);
    // Let the released thread finish before the locals it uses go away.
    qvtest::waitFor([] { return qv::timedFileChecksHanging() == 0; }, 5s, 5ms);
}

// As root: a private mount namespace with a 16 MB tmpfs as the archive folder, measured by the real
// statvfs. Such a disk is always under the 2 GB floor: the housekeeping keeps only today's folder
// and pauses with the real fill level in its text.
TEST_F(HousekeepingFixture, ASmallTmpfsKeepsTodayAndPauses) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        std::string out;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m") != 0) {
            out = "-mount";
        } else {
            archive.setDiskUsageOverride(nullptr);
            for (const char* day : {"2026-01-27", "2026-01-28", "2026-01-29", "2026-01-30"}) dayFile(day, 3'000'000);
            auto config = archive.config();
            config.maxMB = 1000;
            archive.useTestFolder(folder, config);
            run();
            std::string left;
            for (const auto& day : days()) left += day + ",";
            out = "+" + left + "|" + (archive.paused() ? "paused" : "running") + "|" + archive.problem().value_or("");
        }
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string received;
    char buffer[1024];
    for (;;) {
        pollfd ready{fds[0], POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    if (received.rfind("-", 0) == 0) GTEST_SKIP() << "no private tmpfs: " << received;
    ASSERT_EQ(received.rfind("+2026-01-30,|paused|Platte zu ", 0), 0u) << received;
    EXPECT_NE(received.find(" % voll bzw. unter 2 GB frei (Grenze 80 %) – Archiv angehalten"), std::string::npos)
        << received;
}
