// A real server (the program with "--test-server") and a real client (a copy of the program named
// "….testclient" in client mode), each with its own settings and data folder, on loopback. The
// client's device key is paired with the printed code; the client mirrors the demo meter and its
// alarm, dumps what it holds, and acknowledges the alarm, which the server then shows acknowledged.
#include "app/web/TestServerProgram.h"

#include <gtest/gtest.h>

#include <regex>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/simulators/MeterSimulator.h"
#include "core/identity/QVDeviceKey.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/AtomicFile.h"

namespace qvtest {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

const std::string demoMeterID = "5E1F0C2A-7B3D-4E6F-8A9B-0C1D2E3F4A5B";

// The stored meter list with the demo meter under a known id, and one alarm rule that every value of
// the total active power raises at once.
json serverSettings(std::uint16_t meterPort) {
    qv::Device meter;
    meter.id = demoMeterID;
    meter.name = qv::MeterSimulator::meterName;
    meter.host = "127.0.0.1";
    meter.port = meterPort;
    qv::AlarmRule rule;
    rule.threshold = -1e12;
    rule.delay = 0;
    qv::AlarmConfig alarms;
    alarms.rules = {rule};
    return {{"devices.v1", json::array({json(meter.toJSON())})}, {"alarms." + demoMeterID, json(alarms.toJSON())}};
}

std::string pairingCode(const TestServerProgram& server) {
    std::smatch match;
    std::string out;
    waitFor(
        [&] {
            out = server.output();
            return std::regex_search(out, match, std::regex("Kopplungscode: ([0-9]{6})\n"));
        },
        10s);
    return std::regex_search(out, match, std::regex("Kopplungscode: ([0-9]{6})\n")) ? match[1].str() : std::string{};
}

// Pairs the device key of the client's data folder with the code; the token, or "" on refusal.
std::string pairClientKey(const TestServerProgram& server, const std::string& code, const qv::TrustBytes& key) {
    const std::string body = json{{"code", code}, {"name", "Testclient"}}.dump();
    std::string request = "POST /api/v2/pair HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n";
    const auto headers =
        qv::QVSignedRequest::headers("POST", "/api/v2/pair", qv::textBytes(body), std::nullopt, key, qv::clock().now());
    if (!headers) return {};
    for (const auto& [name, value] : *headers) request += name + ": " + value + "\r\n";
    const auto answer = server.ask(request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const auto reply = json::parse(answer.body, nullptr, false);
    return answer.status == 200 && reply.contains("token") ? reply["token"].get<std::string>() : std::string{};
}

// The demo meter's alarm events as the server holds them.
json serverEvents(const TestServerProgram& server, const std::string& token) {
    const auto answer = server.ask("GET /api/v2/state?parts=meteralarms:- HTTP/1.1\r\nHost: localhost\r\n"
                                   "Authorization: Bearer " + token + "\r\n\r\n");
    try {
        for (const auto& part : qv::RemoteFrames::decode(answer.body))
            if (part.name == "meteralarms" && part.data)
                for (const auto& meter : json::parse(*part.data))
                    if (meter.value("deviceID", "") == demoMeterID) return meter["alarms"]["events"];
    } catch (...) {
    }
    return json::array();
}

bool anyAcknowledged(const json& events, bool acknowledged) {
    for (const auto& event : events)
        if (event.value("kind", "") == "raised" && event.value("acknowledged", false) == acknowledged) return true;
    return false;
}

class TestClientProgram {
public:
    explicit TestClientProgram(std::uint16_t serverPort) {
        copy_ = std::string(QV_BINARY_DIR) + "/qv-client-" + std::to_string(::getpid()) + ".testclient";
        std::error_code ec;
        std::filesystem::remove(copy_, ec);
        std::filesystem::create_hard_link(programPath(), copy_, ec);
        if (ec) std::filesystem::copy_file(programPath(), copy_, ec);
        std::filesystem::create_directories(data());
        key_ = qv::QVDeviceKey::loadOrCreate(data() / "device.key").privateKey;
        // The settings domain is the executable's name.
        std::ofstream(home_.configFolder() / (std::filesystem::path(copy_).filename().string() + ".json"))
            << json{{"client.active", true},
                    {"server.address", "127.0.0.1:" + std::to_string(serverPort)},
                    {"web.v1", ProgramHome::loopbackWebSettings()}}
                   .dump();
    }
    ~TestClientProgram() {
        if (process_) process_->terminate(SIGTERM, 5s);
        std::error_code ec;
        std::filesystem::remove(copy_, ec);
    }
    std::filesystem::path data() const { return home_.root() / "clientdaten"; }
    std::filesystem::path dumpFile() const { return home_.root() / "dump.json"; }
    const qv::TrustBytes& key() const { return key_; }
    void start(const std::string& token) {
        process_ = std::make_unique<ProgramProcess>(
            home_,
            std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_DATA=" + data().string(),
                                     "QUORVANTIS_CLIENT_TOKEN=" + token, "QUORVANTIS_TEST_DUMP=" + dumpFile().string(),
                                     "QUORVANTIS_TEST_ACK=1"},
            std::vector<std::string>{}, copy_);
    }
    json dump() const {
        const auto text = qv::readFile(dumpFile());
        return text ? json::parse(*text, nullptr, false) : json();
    }
    std::string output() const { return process_ ? process_->output() : std::string{}; }

private:
    ProgramHome home_;
    std::string copy_;
    qv::TrustBytes key_;
    std::unique_ptr<ProgramProcess> process_;
};

json clientMeter(const json& dump, const char* part) {
    if (!dump.is_object() || !dump.contains(part) || !dump[part].is_array()) return json();
    for (const auto& meter : dump[part])
        if (meter.value("deviceID", "") == demoMeterID) return meter;
    return json();
}

TEST(ClientServerProgram, ClientPairsMirrorsTheDemoMeterAndAcknowledgesItsAlarmOnTheServer) {
    TestServerProgram server(serverSettings);
    ASSERT_TRUE(server.started()) << server.output();
    const std::string code = pairingCode(server);
    ASSERT_EQ(code.size(), 6u) << server.output();

    TestClientProgram client(server.port());
    const std::string token = pairClientKey(server, code, client.key());
    ASSERT_EQ(token.size(), 64u) << server.output();
    ASSERT_TRUE(waitFor([&] { return anyAcknowledged(serverEvents(server, token), false); }, 30s))
        << "the demo meter raises its alarm on the server\n" << server.output();

    client.start(token);
    json dump;
    const bool mirrored = waitFor(
        [&] {
            dump = client.dump();
            const auto meter = clientMeter(dump, "meters");
            return dump.is_object() && dump.value("synced", false) && meter.is_object() &&
                   !meter.value("values", json::object()).empty() && clientMeter(dump, "meteralarms").is_object();
        },
        60s);
    ASSERT_TRUE(mirrored) << dump.dump() << "\n" << client.output();
    EXPECT_EQ(dump["lastError"], "");
    EXPECT_EQ(dump["connected"], true);
    const auto meters = clientMeter(dump, "meters");
    EXPECT_EQ(meters["status"]["state"], "online") << "the server's connection state, not the client's own";
    EXPECT_FALSE(meters.contains("alarms")) << "alarms travel in their own part";

    EXPECT_TRUE(waitFor([&] { return anyAcknowledged(serverEvents(server, token), true); }, 30s))
        << "the alarm acknowledged on the client is acknowledged on the server\n"
        << client.output() << server.output() << client.dump().dump();
    EXPECT_TRUE(waitFor(
        [&] { return anyAcknowledged(clientMeter(client.dump(), "meteralarms")["alarms"]["events"], true); }, 30s))
        << "and comes back to the client acknowledged";
    EXPECT_EQ(server.output().find("Schreibzugriff abgelehnt"), std::string::npos) << "the client's command is signed";
}

}  // namespace
}  // namespace qvtest
