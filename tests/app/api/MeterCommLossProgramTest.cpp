// A meter of the real program ("--test-server") stops answering: its communication-loss problem in
// the overview of the web API says since when, namely since the meter's last answer.
#include "../web/TestServerProgram.h"

#include "Quorvantis/meters/Device.h"
#include "core/modbus/DemoMeterServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

double unixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

nlohmann::json overviewProblem(const TestServerProgram& server, const std::string& id) {
    const auto overview = nlohmann::json::parse(server.get("/api/overview").body, nullptr, false);
    if (overview.is_object() && overview["problems"].is_array())
        for (const auto& problem : overview["problems"])
            if (problem.value("id", "") == id) return problem;
    return nullptr;
}

TEST(MeterCommLossProgram, TheProblemSaysSinceTheLastAnswer) {
    auto meterServer = std::make_unique<qv::test::DemoMeterServer>();  // 127.0.0.1, a free port
    qv::Device meter;
    meter.name = "Zähler FOH";
    meter.host = "127.0.0.1";
    meter.port = meterServer->port();
    meter.autoConnect = true;
    meter.pollInterval = 0.2;
    meter.timeout = 0.3;
    const double started = unixNow();
    TestServerProgram server(nlohmann::json{{"devices.v1", "[" + meter.toJSON().dump() + "]"}});
    ASSERT_TRUE(server.started()) << server.output();

    const auto online = [&] {
        const auto power = nlohmann::json::parse(server.get("/api/power").body, nullptr, false);
        if (!power.is_object() || !power["devices"].is_array()) return false;
        for (const auto& entry : power["devices"])
            if (entry.value("id", "") == meter.id) return entry.value("status", "") == "online";
        return false;
    };
    ASSERT_TRUE(waitFor(online, 30s)) << server.get("/api/power").body;

    const double stopped = unixNow();
    meterServer.reset();  // ends the meter's connection and refuses new ones

    const std::string id = "pw/" + meter.id + "/comm";
    nlohmann::json problem;
    ASSERT_TRUE(waitFor(
        [&] {
            problem = overviewProblem(server, id);
            return problem.is_object();
        },
        60s))
        << server.get("/api/overview").body;
    const double seen = unixNow();
    EXPECT_EQ(problem["text"], "keine Verbindung zum Messgerät");
    ASSERT_TRUE(problem["since"].is_number()) << problem.dump();
    const double since = problem["since"].get<double>();
    // The last answer came while the meter still served, after the program had started.
    EXPECT_GE(since, started) << problem.dump();
    EXPECT_LE(since, stopped + 1) << problem.dump();
    EXPECT_LE(since, seen);
}

}  // namespace
}  // namespace qvtest
