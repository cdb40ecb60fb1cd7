#pragma once
// The connection test of one network device: a ping and, with SNMP on, one reading with the
// reader that fits the device. It runs here, or on a client at the server as the named action
// "netdevice.test" when the server offers it. The answer is one line per step.
//
//   qv::ServerTools::testNetDevice(device, [](qv::ServerTools::TestReply reply) {
//       show(reply.text);   // "Ping: 0.4 ms\nSNMP: Core (Cisco) – 24 Ports, 2 Temperatursensoren, 3 Lüfter"
//   });
//
// testNetDevice is called on the main queue and answers there; the ping and the SNMP exchanges
// run on a worker thread, each bounded by its time-out.
#include <exception>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/devicenaming/NetDevice.h"

namespace qv {

struct SwitchStatus;

class ServerTools {
public:
    ServerTools() = delete;

    static constexpr const char* testActionName = "netdevice.test";
    static constexpr double pingTimeout = 1.5;  // seconds
    static constexpr double snmpTimeout = 1.5;  // seconds per request
    static constexpr int snmpRetries = 1;

    struct TestReply {
        bool ok = false;
        std::string text;
        bool operator==(const TestReply&) const = default;
    };

    // {"ok": …, "text": …}; decoding fails (throws the JSON library's error) when a key is missing.
    static nlohmann::json toJSON(const TestReply& reply);
    static TestReply testReplyFromJSON(const nlohmann::json& json);
    // The request of the named action: {"device": <the record>}.
    static nlohmann::json testRequest(const NetDevice& device);

    // Runs the test and answers on the main queue; never fails (a failure is in the reply's text).
    static void testNetDevice(const NetDevice& device, std::function<void(TestReply)> done);
    // The test itself, blocking for up to the ping and SNMP time-outs. Main queue (it reads the
    // hooks); the asynchronous forms run it on a worker.
    static TestReply netDeviceTest(const NetDevice& device);

    // The texts of the steps.
    static std::string pingLine(std::optional<double> seconds);
    static std::string upsLine(const UPSStatus& status);
    static std::string upsSourceText(UPSStatus::Source source);
    static std::string switchLine(const SwitchStatus& status);
    static std::string snmpErrorLine(const std::string& description);
    // The SNMP port as a client takes it: limited to 0 … 65535.
    static int clampedPort(int port);

    // The ways out of this process (tests replace them). `ping`: echo time in seconds or none.
    // `serverHas`: whether the connected server offers an action. `action`: sends a named action
    // with its payload and answers on the main queue with the reply's bytes or an error.
    using PingFunction = std::function<std::optional<double>(const std::string& host, double timeout)>;
    struct Hooks {
        PingFunction ping;
        std::function<bool(const std::string& name)> serverHas;
        using Reply = std::function<void(std::optional<std::string> body, std::exception_ptr error)>;
        std::function<void(const std::string& name, const std::string& payload, Reply reply)> action;
        // Whether this process is a client (asked at every test).
        std::function<bool()> client;
    };
    static Hooks& hooks();
    // Puts the real ways back.
    static void resetHooks();

    // Server side: registers the named action, which answers with the reply of the test.
    static void registerAction();

private:
    static TestReply runTest(const NetDevice& device, const PingFunction& ping);
};

}  // namespace qv
