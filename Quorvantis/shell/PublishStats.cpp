#include "Quorvantis/shell/PublishStats.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <memory>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/problems/HealthProblemSource.h"
#include "platform/AtomicFile.h"
#include "platform/RepeatingTimer.h"

namespace qv {

namespace {

struct PublishState {
    std::map<std::string, std::int64_t> counts;
    bool running = false;
    // Bumped by a reset, so that the watches of an earlier run stop counting.
    std::shared_ptr<int> generation = std::make_shared<int>(0);
    RepeatingTimer timer;
};

PublishState& publishState() {
    static PublishState state;
    return state;
}

void countAnnouncement(const std::string& label) { ++publishState().counts[label]; }

// Chains a counter behind whatever the model's single change callback already does.
void watchCallback(std::function<void()>& callback, const std::string& label) {
    auto previous = std::move(callback);
    std::weak_ptr<int> alive = publishState().generation;
    callback = [previous = std::move(previous), label, alive] {
        if (previous) previous();
        if (!alive.expired()) countAnnouncement(label);
    };
}

}  // namespace

std::string PublishStats::line(Clock::WallTime time, const std::map<std::string, std::int64_t>& counts) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    bool first = true;
    for (const auto& [label, count] : counts) {
        if (!first) out += ' ';
        first = false;
        out += fmt::format("{}={}", label, count);
    }
    return out + '\n';
}

void PublishStats::write(const std::string& path, const std::string& text) {
    std::error_code error;
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
        std::ofstream out(path, std::ios::app | std::ios::binary);
        if (out) {
            out << text;
            return;
        }
    }
    try {
        if (!path.empty()) writeFileAtomically(path, text);
    } catch (...) {
        // A missing folder or a full disk: this period's line is lost, the next one tries again.
    }
}

void PublishStats::start(DeviceStore& store, NetworkMonitor* network) {
    const char* target = std::getenv(variable);
    if (!target) return;
    auto& state = publishState();
    if (state.running) return;
    state.running = true;
    const std::string path = target;

    std::weak_ptr<int> alive = state.generation;
    if (network) network->observe([alive] {
        if (!alive.expired()) countAnnouncement("NetworkMonitor");
    });
    watchCallback(store.onChange, "DeviceStore");
    if (auto* health = HealthProblemSource::current()) watchCallback(health->onChange, "NetHealth");
    for (const auto& monitor : store.allMonitors()) watchCallback(monitor->onChange, "Messger\u00E4te");

    state.timer = RepeatingTimer(std::chrono::seconds(10), [path] {
        auto& s = publishState();
        const auto text = line(clock().now(), s.counts);
        s.counts.clear();
        write(path, text);
    });
}

bool PublishStats::isRunning() { return publishState().running; }

void PublishStats::resetForTests() {
    auto& state = publishState();
    state.timer.cancel();
    state.counts.clear();
    state.running = false;
    state.generation = std::make_shared<int>(0);
}

}  // namespace qv
