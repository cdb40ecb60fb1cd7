// Finding the attached UPS units: a power-supply class tree, a NUT server on loopback and the NUT
// client program, each standing in for the machine's own.
#include "NetCore/localups/LocalUPS.h"
#include "netcore/telnet/FakeConsole.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>

using qv::LocalUPS;
using qv::UPSStatus;
using qv::test::FakeConsole;

namespace {

const std::string fixtures = std::string(QV_FIXTURES_DIR) + "/localups";

// One line from the client (without its line feed); empty when it closed or stayed silent.
std::string receiveLine(int client) {
    std::string line;
    char byte;
    while (line.size() < 512) {
        pollfd entry{client, POLLIN, 0};
        if (::poll(&entry, 1, 3000) != 1 || ::recv(client, &byte, 1, 0) != 1) return {};
        if (byte == '\n') return line;
        line.push_back(byte);
    }
    return {};
}

// A NUT server with two units, one of them hidden from us, and a unit name it should never be asked for.
void upsdSession(int client) {
    const std::map<std::string, std::string> answers{
        {"LIST UPS",
         "BEGIN LIST UPS\nUPS eaton \"Eaton Ellipse\"\nUPS bad;name \"x\"\nUPS apc \"\"\nEND LIST UPS\n"},
        {"LIST VAR eaton",
         "BEGIN LIST VAR eaton\nVAR eaton battery.charge \"100\"\nVAR eaton device.model \"Ellipse \\\"PRO\\\" 650\"\n"
         "VAR eaton ups.status \"OL\"\nVAR other ups.status \"OB\"\nEND LIST VAR eaton\n"},
        {"LIST VAR apc", "ERR ACCESS-DENIED\n"},
    };
    for (;;) {
        const std::string request = receiveLine(client);
        if (request.empty()) return;
        const auto answer = answers.find(request);
        FakeConsole::send(client, answer == answers.end() ? "ERR UNKNOWN-COMMAND\n" : answer->second);
    }
}

// Sources that do answer get time enough for a loaded machine to start a shell several times.
constexpr double answeringTimeout = 10;

LocalUPS::Sources nothingThere() {
    LocalUPS::Sources sources;
    sources.sysfsRoot = fixtures + "/nicht-vorhanden";
    sources.nutPort = 1;  // nothing listens there
    sources.upscCommand.clear();
    sources.timeout = 0.5;
    return sources;
}

}  // namespace

TEST(LocalUPSRead, PowerSuppliesFirstThenTheUnitsOfTheNUTServer) {
    FakeConsole upsd([](int client, int) { upsdSession(client); });
    auto sources = nothingThere();
    sources.sysfsRoot = fixtures + "/sysfs";
    sources.nutPort = upsd.port();
    sources.timeout = answeringTimeout;
    const auto entries = LocalUPS::read(sources);

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "sysfs:BAT0");
    EXPECT_EQ(entries[0].name, "BAT0");
    EXPECT_EQ(entries[0].status.source, UPSStatus::Source::online);
    EXPECT_EQ(entries[1].id, "sysfs:ups0");
    EXPECT_EQ(entries[1].name, "UPS HAT");
    EXPECT_EQ(entries[1].status.source, UPSStatus::Source::battery);
    EXPECT_EQ(entries[1].status.runtimeMinutes, 25.0);
    EXPECT_EQ(entries[2].id, "nut:eaton");
    EXPECT_EQ(entries[2].name, "Ellipse \"PRO\" 650");
    EXPECT_EQ(entries[2].status.source, UPSStatus::Source::online);  // the other unit's line is not taken
    EXPECT_EQ(entries[2].status.charge, 100.0);
}

TEST(LocalUPSRead, WithoutServerTheClientProgramIsAsked) {
    auto sources = nothingThere();
    sources.upscCommand = {"/bin/sh", fixtures + "/fake-upsc.sh"};
    sources.timeout = answeringTimeout;
    const auto entries = LocalUPS::read(sources);
    ASSERT_EQ(entries.size(), 1u);  // the listed name with blanks is no NUT unit name
    EXPECT_EQ(entries[0].id, "nut:eaton");
    EXPECT_EQ(entries[0].name, "Ellipse PRO 650");
    EXPECT_EQ(entries[0].status.source, UPSStatus::Source::battery);
}

TEST(LocalUPSRead, NothingAttachedOrNothingAnsweringGivesAnEmptyList) {
    EXPECT_TRUE(LocalUPS::read(nothingThere()).empty());

    auto hanging = nothingThere();
    hanging.upscCommand = {"/bin/sh", fixtures + "/fake-upsc.sh", "--hang"};
    hanging.timeout = 0.3;
    EXPECT_TRUE(LocalUPS::read(hanging).empty());

    auto missing = nothingThere();
    missing.upscCommand = {fixtures + "/kein-programm"};
    EXPECT_TRUE(LocalUPS::read(missing).empty());

    // A server that accepts but never answers.
    FakeConsole silent([&](int client, int) { silent.listenToClient(client, 3000); });
    auto mute = nothingThere();
    mute.nutPort = silent.port();
    mute.timeout = 0.3;
    EXPECT_TRUE(LocalUPS::read(mute).empty());
}
