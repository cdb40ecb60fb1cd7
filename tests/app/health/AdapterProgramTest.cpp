// The running program reports an adapter of its own that lost its carrier: started headless in a
// network namespace of its own, with a remembered adapter whose far end of a veth pair is down
// (so the near end is up but has no carrier), it logs the adapter problem with the subnet and the
// device behind it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "support/IsolatedNetwork.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

bool adapterLogHas(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("text", "") == text) return true;
    }
    return false;
}

}  // namespace

TEST(AdapterProgram, AnAdapterWithoutCarrierIsReported) {
    if (const auto reason = qvtest::isolateNetwork({}); !reason.empty()) GTEST_SKIP() << reason;
    if (std::system("ip link add qvshow0 type veth peer name qvpeer0 && ip addr add 10.78.0.1/24 dev qvshow0 && "
                    "ip link set qvshow0 up") != 0)
        GTEST_SKIP() << "kein veth-Paar im eigenen Netz-Namensraum";

    ProgramHome home;
    // The adapter worked before: the program remembers it from an earlier run.
    const std::string known = nlohmann::json::array({{{"name", "qvshow0"},
                                                      {"address", "10.78.0.1"},
                                                      {"netmask", "255.255.255.0"},
                                                      {"vlanParent", ""},
                                                      {"displayName", "Bühnennetz"}}})
                                  .dump();
    const nlohmann::json devices = nlohmann::json::array(
        {{{"id", "6A1F0C2E-1B7D-4C39-9E55-0D3A1B2C3D11"}, {"name", "Dimmer"}, {"ip", "10.78.0.20"}}});
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"pingInterval", 1.0}, {"devices", devices}}},
                        {"netHealth.knownAdapters", {{"$data", qv::base64Encode(known)}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";

    EXPECT_TRUE(waitFor(
        [&] {
            return adapterLogHas(log, "Rechner-Adapter: Bühnennetz ohne Verbindung (10.78.0.0/24) – Kabel, Adapter oder "
                                      "Switch-Port prüfen; 1 Gerät darüber nicht erreichbar");
        },
        30s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
