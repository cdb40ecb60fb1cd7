#include "Quorvantis/selftests/TestClientHooks.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/TestClient.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/RepeatingTimer.h"

extern char** environ;

namespace qv {

namespace {

constexpr auto testHookPeriod = std::chrono::seconds(2);

struct TestHookState {
    std::unique_ptr<RepeatingTimer> dump;
    std::unique_ptr<RepeatingTimer> acknowledge;
    std::set<std::string> acknowledgedEvents;  // "meter id/event id" already sent
};

TestHookState& testHooks() {
    static TestHookState state;
    return state;
}

const std::string* testHookValue(const TestClientHooks::Environment& environment, const char* name) {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : &it->second;
}

void writeTestDump(const std::string& path, const std::optional<std::set<std::string>>& filter) {
    try {
        writeFileAtomically(path, TestClientHooks::dump(filter).dump());
    } catch (...) {
        // An unwritable dump is written again at the next firing.
    }
}

}  // namespace

TestClientHooks::Environment TestClientHooks::processEnvironment() {
    Environment environment;
    for (char** item = environ; item && *item; ++item) {
        const std::string text = *item;
        const auto eq = text.find('=');
        if (eq != std::string::npos) environment.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return environment;
}

std::set<std::string> TestClientHooks::dumpFilter(const std::string& text) {
    std::set<std::string> names;
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto comma = std::min(text.find(',', at), text.size());
        if (comma > at) names.insert(text.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

void TestClientHooks::dumpStart() {
    if (!TestClient::active()) return;
    const auto environment = processEnvironment();
    const auto* path = testHookValue(environment, "QUORVANTIS_TEST_DUMP");
    if (!path || path->empty()) return;
    std::optional<std::set<std::string>> filter;
    if (const auto* parts = testHookValue(environment, "QUORVANTIS_TEST_DUMP_PARTS")) filter = dumpFilter(*parts);
    testHooks().dump = std::make_unique<RepeatingTimer>(
        testHookPeriod, [file = *path, filter] { writeTestDump(file, filter); });
}

nlohmann::json TestClientHooks::dump(const std::optional<std::set<std::string>>& filter) {
    const auto& client = RemoteClient::shared();
    // nlohmann's object keeps its keys sorted, so the file is written with sorted keys at every level.
    nlohmann::json dump = nlohmann::json::object();
    dump["date"] = toSeconds(clock().now().time_since_epoch());
    dump["synced"] = RemoteSync::synced();
    dump["connected"] = client.connected;
    dump["lastError"] = client.lastError.value_or("");
    dump["maLineCount"] = 0;  // this build has no System Monitor reading, so it holds no lines
    for (const auto& [name, mirror] : RemoteRegistry::mirrors()) {
        if (!mirror || (filter && !filter->count(name))) continue;
        try {
            auto value = nlohmann::json::parse(mirror->remoteSnapshot(), nullptr, false);
            if (!value.is_discarded()) dump[name] = std::move(value);
        } catch (...) {
            // A mirror whose snapshot fails is left out.
        }
    }
    return dump;
}

void TestClientHooks::afterSync() { afterSync(processEnvironment()); }

void TestClientHooks::afterSync(const Environment& environment) {
    if (!TestClient::active()) return;
    if (const auto* value = testHookValue(environment, "QUORVANTIS_TEST_RENAME")) rename(*value);
    if (testHookValue(environment, "QUORVANTIS_TEST_ACK") && !testHooks().acknowledge) {
        // Alarms may reach the client only after the first synchronisation: look again every 2 s.
        acknowledgeAlarms();
        testHooks().acknowledge = std::make_unique<RepeatingTimer>(testHookPeriod, [] { acknowledgeAlarms(); });
    }
}

void TestClientHooks::rename(const std::string& value) {
    if (!TestClient::active()) return;
    const auto eq = value.find('=');
    if (eq == std::string::npos) return;
    const std::string address = value.substr(0, eq);
    const std::string name = value.substr(eq + 1);
    const auto& mirrors = RemoteRegistry::mirrors();
    const auto mirror = mirrors.find("netconfig");
    if (mirror == mirrors.end() || !mirror->second) return;
    try {
        auto config = nlohmann::json::parse(mirror->second->remoteSnapshot(), nullptr, false);
        if (!config.is_object()) return;
        const auto devices = config.find("devices");
        if (devices == config.end() || !devices->is_array()) return;
        for (const auto& device : *devices)
            if (!device.is_object()) return;
        for (auto& device : *devices) {
            const auto ip = device.find("ip");
            if (ip != device.end() && ip->is_string() && ip->get<std::string>() == address) device["name"] = name;
        }
        const std::string text = config.dump();
        SettingsStore::set(nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end())), "network.v1");
    } catch (...) {
        // Any failure on the way ends the hook silently.
    }
}

int TestClientHooks::acknowledgeAlarms() {
    if (!TestClient::active()) return 0;
    auto* store = WebAPI::store();
    if (!store) return 0;
    int sent = 0;
    for (const auto& monitor : store->allMonitors()) {
        auto& engine = monitor->alarms();
        for (const auto& event : std::vector<AlarmEvent>(engine.events())) {
            if (!event.isRaise() || event.acknowledged) continue;
            if (!testHooks().acknowledgedEvents.insert(monitor->device().id + "/" + event.id).second) continue;
            engine.acknowledge(event.id);
            ++sent;
        }
    }
    return sent;
}

void TestClientHooks::install() {
    RemoteSync::testHooks() = {.loopStarted = [] { dumpStart(); }, .firstSync = [] { afterSync(); }};
}

void TestClientHooks::resetForTests() {
    auto& hooks = testHooks();
    hooks.dump.reset();
    hooks.acknowledge.reset();
    hooks.acknowledgedEvents.clear();
}

}  // namespace qv
