#include "Quorvantis/power/PowerLoadWatch.h"

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/health/PowerProblems.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "core/limits/Limits.h"

namespace qv {
namespace {

// A load at or above the alarm limit is an alarm once it has lasted this long.
constexpr double loadWatchHoldSeconds = 10;

}  // namespace

void PowerLoadWatch::start(DeviceStore& store, NetHealth& health) {
    store_ = &store;
    health_ = &health;
    if (timer_.isActive()) return;
    timer_ = RepeatingTimer(fromSeconds(interval), [this] { evaluate(); });
}

void PowerLoadWatch::forget() {
    store_ = nullptr;
    health_ = nullptr;
}

PowerLoadWatch::Held PowerLoadWatch::hold(std::optional<NetSeverity> level, std::optional<Time> since, Time now) {
    if (level != NetSeverity::high) return {level, std::nullopt};
    const Time start = since.value_or(now);
    const bool long_enough = toSeconds(now - start) >= loadWatchHoldSeconds;
    return {long_enough ? NetSeverity::high : NetSeverity::average, start};
}

std::vector<PowerLoadWatch::Feed> PowerLoadWatch::feeds(DeviceStore* store) {
    std::vector<Feed> result;
    for (const auto& monitor : store ? store->allMonitors() : std::vector<std::shared_ptr<DeviceMonitor>>{}) {
        const auto& device = monitor->device();
        Feed feed;
        feed.item = "meter:" + UUIDText::canonical(device.id).value_or(device.id);
        feed.name = device.name;
        feed.own = monitor->alarms().config().builtinPower;
        feed.stopped = !monitor->isRunning();
        feed.meter = device.id;
        if (!feed.stopped) feed.reading = PowerReadings::meter(*monitor);
        result.push_back(std::move(feed));
    }
    for (const auto& state : TovrelindaxStore::shared().racks) {
        Feed feed;
        feed.item = "rack:" + state.rack.mac;
        feed.name = state.rack.name.empty() ? state.rack.mac : state.rack.name;
        feed.reading = PowerReadings::rack(state);
        result.push_back(std::move(feed));
    }
    return result;
}

void PowerLoadWatch::evaluate() {
    if (!store_ || client_) return;
    evaluate(feeds(store_));
}

void PowerLoadWatch::evaluate(const std::vector<Feed>& feeds) {
    if (client_ || !health_) return;
    const LimitSettings settings = Limits::settings();
    const double warn = settings.global.loadWarn, alarm = settings.global.loadBad;
    const Time now = clock().now();
    std::set<std::string> fresh;

    if (settings.powerAlarms) {
        for (const auto& feed : feeds) {
            if (feed.stopped) continue;
            const auto rating = ConnectorStore::shared().rating(feed.item);
            if (!rating) continue;
            const std::string key = "load/" + feed.item;
            fresh.insert(key);
            if (!feed.reading) continue;
            const double percent = feed.reading->highestAmps() / rating->amps * 100;

            std::optional<NetSeverity> level;
            if (percent >= warn) level = NetSeverity::average;
            if (percent >= alarm) {
                const auto before = highSince_.find(key);
                const auto held = hold(NetSeverity::high, before == highSince_.end()
                                                              ? std::nullopt
                                                              : std::optional<Time>(before->second), now);
                level = held.level;
                highSince_[key] = *held.since;
            } else {
                highSince_.erase(key);
            }

            if (!level && feed.meter && PowerAlarms::shared().phaseOut.count(UUIDText::canonical(*feed.meter).value_or(*feed.meter))) {
                health_->endQuietly(key, "geht im Phasenausfall auf",
                                    PowerAlarms::problemKey(*feed.meter, PowerAlarms::Kind::phase));
                continue;
            }
            health_->set(PowerProblems::connectorLoad(feed.item, feed.name, rating->name, percent, level, feed.own));
        }
    }

    const std::string reason = settings.powerAlarms ? "Anschluss bzw. Messgerät nicht mehr überwacht"
                                                    : "Strom-Alarme ab Werk ausgeschaltet";
    for (const auto& key : keys_) {
        if (fresh.count(key)) continue;
        health_->endQuietly(key, reason, std::nullopt);
        highSince_.erase(key);
    }
    keys_ = std::move(fresh);
}

}  // namespace qv
