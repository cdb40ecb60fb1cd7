// The real program with sub-meters stored for the demo meter: the web app's power page shows their
// energies, a waiting one starts at the meter's first reading, and an entry this version cannot
// read stays in the settings file.
#include "../web/TestServerProgram.h"

#include "Quorvantis/meters/Device.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

nlohmann::json storedSubMeter(const std::string& id, const std::string& name, const std::string& quantity) {
    return {{"id", id}, {"name", name}, {"quantity", quantity}, {"start", 0.0}, {"baselineNote", ""}};
}

// The stored value of a key: data as written by the program, or the text the test wrote.
nlohmann::json storedValue(const nlohmann::json& settings, const std::string& key) {
    if (!settings.contains(key)) return nullptr;
    const auto& value = settings[key];
    if (value.is_object() && value.contains("$data")) {
        const auto bytes = qv::base64Decode(value["$data"].get<std::string>());
        return bytes ? nlohmann::json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false) : nullptr;
    }
    return value.is_string() ? nlohmann::json::parse(value.get<std::string>(), nullptr, false) : value;
}

TEST(SubMeterProgram, StoredSubMetersShowOnThePowerPage) {
    qv::Device meter;
    meter.name = "Demo Bühne";
    meter.kind = qv::ConnectionKind::demo;
    meter.autoConnect = true;
    meter.pollInterval = 0.2;

    auto stopped = storedSubMeter("11111111-1111-4111-8111-111111111111", "Probe", "Wirkenergie bezogen");
    stopped["baseline"] = 1000.0;
    stopped["stoppedAt"] = 100.0;
    stopped["stopValue"] = 3500.0;
    stopped["price"] = 0.4;
    const auto waiting = storedSubMeter("22222222-2222-4222-8222-222222222222", "Show", "Wirkenergie bezogen");
    const auto unknown = storedSubMeter("33333333-3333-4333-8333-333333333333", "Alt", "Wirkenergie (künftig)");
    const std::string key = "submeters." + meter.id;
    const nlohmann::json settings = {{"devices.v1", "[" + meter.toJSON().dump() + "]"},
                                     {key, nlohmann::json::array({stopped, waiting, unknown}).dump()}};
    TestServerProgram server(settings);
    ASSERT_TRUE(server.started()) << server.output();

    nlohmann::json device;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto power = nlohmann::json::parse(server.get("/api/power").body, nullptr, false);
            if (!power.is_object() || !power["devices"].is_array()) return false;
            for (const auto& entry : power["devices"])
                if (entry["id"] == meter.id) device = entry;
            return device.is_object() && device["meters"].size() == 2;
        },
        30s))
        << device.dump();
    EXPECT_EQ(device["meters"][0], (nlohmann::json{{"name", "Probe"}, {"value", "2,5 kWh"}, {"running", false}}));
    EXPECT_EQ(device["meters"][1]["name"], "Show");
    EXPECT_EQ(device["meters"][1]["running"], true);

    // The waiting one started at the first reading (its start lay far in the past); the entry with
    // the unknown quantity is written back unchanged.
    nlohmann::json list;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto current = server.settings();
            list = current ? storedValue(*current, key) : nullptr;
            return list.is_array() && list.size() == 3 && list[1].contains("baseline");
        },
        30s))
        << list.dump();
    EXPECT_EQ(list[1]["baselineNote"], "Start beim ersten Messwert");
    EXPECT_GT(list[1]["start"].get<double>(), 0);
    EXPECT_EQ(list[2], unknown);
    EXPECT_EQ(list[0], stopped);
}

}  // namespace
}  // namespace qvtest
