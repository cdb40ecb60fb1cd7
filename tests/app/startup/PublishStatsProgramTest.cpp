// The running program writes its publication statistics when QUORVANTIS_PUBLISH_STATS names a file:
// one line per 10 s with the meters' announcements under "Messgeräte".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Quorvantis/meters/Device.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

std::string statsFileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PublishStatsProgram, WritesALineOfCountsWithTheMetersAnnouncements) {
    auto server = std::make_unique<qv::ModbusTCPServer>(0, std::make_shared<qv::DemoDevice>());
    server->run();
    qv::Device meter;
    meter.name = "Bühne links";
    meter.host = "127.0.0.1";
    meter.port = server->port();
    meter.pollInterval = 0.5;
    meter.timeout = 0.5;
    meter.autoConnect = true;
    ProgramHome home;
    home.writeSettings({{"devices.v1", "[" + meter.toJSON().dump() + "]"}});
    const auto file = home.root() / "statistik.txt";
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_PUBLISH_STATS=" + file.string()});

    ASSERT_TRUE(waitFor([&] { return statsFileText(file).find('\n') != std::string::npos; }, 40s)) << program.output();
    const auto text = statsFileText(file);
    const auto line = text.substr(0, text.find('\n'));
    EXPECT_EQ(line.size() > 21 ? line.substr(19, 2) : line, "Z ") << line;
    EXPECT_NE(line.find(" Messgeräte="), std::string::npos) << line;
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();
}
