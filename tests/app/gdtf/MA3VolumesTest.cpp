// Which mounts count as USB sticks, over a fake mount table and sysfs tree; the mount table
// reader; and the eject failures without UDisks2.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Quorvantis/gdtf/MA3Export.h"
#include "Quorvantis/gdtf/MountTable.h"
#include "app/gdtf/FakeSticks.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<MA3Export::Volume>& volumes) {
    std::vector<std::string> out;
    for (const auto& v : volumes) out.push_back(v.name);
    return out;
}

TEST(MountTable, ReadsTheFieldsOfALine) {
    const auto entry = parseMountLine(
        "36 35 8:17 / /media/user/MY\\040STICK rw,nosuid,relatime shared:1 master:2 - vfat /dev/sdb1 rw,fmask=0022");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->major, 8u);
    EXPECT_EQ(entry->minor, 17u);
    EXPECT_EQ(entry->root, "/");
    EXPECT_EQ(entry->mountPoint, "/media/user/MY STICK");
    EXPECT_EQ(entry->mountOptions, "rw,nosuid,relatime");
    EXPECT_EQ(entry->fileSystem, "vfat");
    EXPECT_EQ(entry->source, "/dev/sdb1");
    EXPECT_EQ(entry->superOptions, "rw,fmask=0022");

    for (const auto* bad : {"", "36 35 8:17 / /media/x rw", "36 35 817 / /m rw shared:1 - vfat /dev/sdb1 rw",
                            "36 35 8:x / /m rw - vfat /dev/sdb1 rw", "36 35 8:17 / /m rw shared:1 master:2 no separator"})
        EXPECT_FALSE(parseMountLine(bad)) << bad;
    EXPECT_TRUE(readMountTable("/nonexistent/mountinfo").empty());
}

TEST(MA3Volumes, OnlyWritableUSBMountsOfAWholeFileSystemCount) {
    qvtest::FakeSticks sticks;
    sticks.device("8:17", "usb", true);
    sticks.mount("8:17", "STICK");
    sticks.device("8:33", "usb", false);  // a USB disk that says it is not removable
    sticks.mount("8:33", "USB DISK");
    sticks.device("8:49", "usb", true);
    sticks.mount("8:49", "LOCKED", "ro,nosuid");
    sticks.device("8:65", "usb", true);
    sticks.device("8:1", "sata", false);
    sticks.mount("8:1", "DATA");
    sticks.device("179:1", "mmc", true);  // a card slot on the board: removable but internal
    sticks.mount("179:1", "SDCARD");
    sticks.mount("8:17", "BIND", "rw", "/folder");  // a folder of the stick bound elsewhere
    sticks.mount("8:97", "NO SYSFS");
    sticks.device("8:81", "usb", true);
    sticks.mount("8:81", "GONE", "rw", "/", true);  // free space cannot be read
    sticks.mount("0:45", "tmp");
    // The mount is writable, but the file system itself is read-only.
    fs::create_directories(sticks.root() / "media" / "ROSUPER");
    std::ofstream(sticks.root() / "mountinfo", std::ios::app)
        << "41 1 8:65 / " << (sticks.root() / "media" / "ROSUPER").string() << " rw shared:9 - vfat /dev/sdy1 ro\n";

    const auto volumes = MA3Export::volumes(sticks.system());
    EXPECT_EQ(names(volumes), (std::vector<std::string>{"STICK", "USB DISK"}));
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].url, sticks.root() / "media" / "STICK");
    EXPECT_GT(volumes[0].freeBytes, 0);
}

TEST(MA3Volumes, AnUnreadableTableGivesNone) {
    MA3Export::System system;
    system.mountInfo = "/nonexistent/mountinfo";
    EXPECT_TRUE(MA3Export::volumes(system).empty());
    qvtest::FakeSticks sticks;
    EXPECT_TRUE(MA3Export::volumes(sticks.system()).empty());  // only the root file system
}

TEST(MA3Eject, FailsWithATextWhenTheStickIsGoneOrThereIsNoBus) {
    qvtest::FakeSticks sticks;
    const auto point = sticks.stick("8:17", "STICK");
    const MA3Export::Volume stick{point, "STICK", 0};
    try {
        MA3Export::eject(stick, sticks.system());
        ADD_FAILURE() << "ejected without a bus";
    } catch (const EjectError& error) {
        EXPECT_STREQ(error.what(), "UDisks2 ist nicht erreichbar (kein Systembus).");
    }
    try {
        MA3Export::eject({sticks.root() / "media" / "OTHER", "OTHER", 0}, sticks.system());
        ADD_FAILURE() << "ejected a stick that is not mounted";
    } catch (const EjectError& error) {
        EXPECT_STREQ(error.what(), "Der Stick ist nicht mehr eingeh\u00E4ngt.");
    }
}

// A private message bus on which nobody offers UDisks2 (a machine without it).
TEST(MA3Eject, FailsWithATextWhenUDisks2IsNotRunning) {
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "dbus-daemon is not installed";
    qvtest::FakeSticks sticks;
    const auto point = sticks.stick("8:17", "STICK");
    const auto socket = sticks.root() / "bus";
    const pid_t daemon = ::fork();
    ASSERT_GE(daemon, 0);
    if (daemon == 0) {
        const std::string address = "--address=unix:path=" + socket.string();
        ::execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool up = qvtest::waitFor([&] { return fs::exists(socket); }, std::chrono::seconds(10));
    auto system = sticks.system();
    system.busAddress = "unix:path=" + socket.string();
    std::string text;
    if (up) {
        try {
            MA3Export::eject({point, "STICK", 0}, system);
        } catch (const EjectError& error) {
            text = error.what();
        }
    }
    ::kill(daemon, SIGTERM);
    ::waitpid(daemon, nullptr, 0);
    if (!up) GTEST_SKIP() << "the private dbus-daemon did not start";
    EXPECT_EQ(text, "UDisks2 l\u00E4uft auf diesem Rechner nicht.");
}

}  // namespace
}  // namespace qv
