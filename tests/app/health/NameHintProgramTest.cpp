// The running program points out a device name that two machines carry: started headless with
// two configured devices of one name on different loopback addresses, its event log gets the
// name hint at the first topology refresh, one hint for the name, not one per device.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/EventLogTexts.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

}  // namespace

TEST(NameHintProgram, TwoMachinesWithOneNameGiveOneHintInTheEventLog) {
    ProgramHome home;
    const nlohmann::json devices = nlohmann::json::array(
        {{{"id", "7B2E1D3F-2C8E-4D4A-8F66-1E4B2C3D4E01"}, {"name", "FOH"}, {"ip", "127.0.0.3"}},
         {{"id", "7B2E1D3F-2C8E-4D4A-8F66-1E4B2C3D4E02"}, {"name", "F.O.H."}, {"ip", "127.0.0.2"}},
         {{"id", "7B2E1D3F-2C8E-4D4A-8F66-1E4B2C3D4E03"}, {"name", "Bühne"}, {"ip", "127.0.0.4"}}});
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"pingInterval", 1.0}, {"devices", devices}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";
    const std::string hint = "Gerätenamen: Name „F.O.H.“ zweimal vergeben: 127.0.0.2, 127.0.0.3";

    const auto count = [&](const std::string& part) {
        const auto texts = qvtest::eventLogTexts(log);
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(waitFor([&] { return count(hint) > 0; }, 30s)) << program.output();
    EXPECT_EQ(count("vergeben"), 1) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
