#include "Quorvantis/notify/PushService.h"

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/remote/SettingsStore.h"

#include <chrono>
#include <ctime>

namespace qv {
namespace {

bool pushConfigFlag(const nlohmann::json& json, const char* key, bool fallback) {
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string pushTimeOfDay(Clock::WallTime time) {
    const std::time_t now = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

PushConfig PushConfig::decode(const nlohmann::json& json) {
    PushConfig config;
    if (!json.is_object()) return config;
    config.stored = json;
    config.enabled = pushConfigFlag(json, "enabled", config.enabled);
    config.webPushOn = pushConfigFlag(json, "webPushOn", config.webPushOn);
    config.webPushWarnings = pushConfigFlag(json, "webPushWarnings", config.webPushWarnings);
    config.includeCleared = pushConfigFlag(json, "includeCleared", config.includeCleared);
    config.ntfyOn = pushConfigFlag(json, "ntfyOn", config.ntfyOn);
    config.pushoverOn = pushConfigFlag(json, "pushoverOn", config.pushoverOn);
    config.telegramOn = pushConfigFlag(json, "telegramOn", config.telegramOn);
    config.webhookOn = pushConfigFlag(json, "webhookOn", config.webhookOn);
    return config;
}

nlohmann::json PushConfig::encode() const {
    nlohmann::json json = stored.is_object() ? stored : nlohmann::json::object();
    json["enabled"] = enabled;
    json["webPushOn"] = webPushOn;
    json["webPushWarnings"] = webPushWarnings;
    json["includeCleared"] = includeCleared;
    json["ntfyOn"] = ntfyOn;
    json["pushoverOn"] = pushoverOn;
    json["telegramOn"] = telegramOn;
    json["webhookOn"] = webhookOn;
    return json;
}

bool PushConfig::webPushWants(NoticeLevel level) const {
    switch (level) {
        case NoticeLevel::alarm: return true;
        case NoticeLevel::cleared: return includeCleared;
        case NoticeLevel::info:
        case NoticeLevel::warning: return webPushWarnings;
    }
    return false;
}

PushService& PushService::shared() {
    static PushService service;
    return service;
}

const PushConfig& PushService::config() {
    if (!config_) {
        config_ = PushConfig{};
        if (!client_)
            if (const auto stored = StoredJSON::read(PushConfig::defaultsKey)) config_ = PushConfig::decode(*stored);
    }
    return *config_;
}

void PushService::reload() {
    config_.reset();
    config();
    if (onChange) onChange();
}

void PushService::setConfig(PushConfig config) {
    config_ = std::move(config);
    if (const auto data = StoredJSON::data(nlohmann::ordered_json::parse(config_->encode().dump())))
        SettingsStore::set(*data, PushConfig::defaultsKey);
    if (onChange) onChange();
}

void PushService::recordChannelResult(const std::string& channel, ChannelResult result) {
    lastResult_ = pushTimeOfDay(result.time) + " · " + result.text;
    ++sentCount_;
    channelResults_[channel] = std::move(result);
    if (onChange) onChange();
}

void PushService::applyRemoteOutcomes(const std::optional<std::string>& lastResult,
                                      const std::map<std::string, ChannelResult>& results, long long sentCount) {
    const bool changed = lastResult != lastResult_ || results != channelResults_ || sentCount != sentCount_;
    if (lastResult != lastResult_) lastResult_ = lastResult;
    if (results != channelResults_) channelResults_ = results;
    if (sentCount != sentCount_) sentCount_ = sentCount;
    if (changed && onChange) onChange();
}

void PushService::applyRemoteConfig(PushConfig config) {
    if (config_ && config.encode() == config_->encode()) return;
    config_ = std::move(config);
    if (onChange) onChange();
}

void PushService::post(const std::string& title, const std::string& body, NoticeLevel level) {
    const PushConfig& current = config();
    // Web Push goes at once, apart from the other channels and their master switch.
    if (current.webPushOn && current.webPushWants(level) && webBroadcast)
        webBroadcast(qv::title(level, title, true, true), body);
    if (channels_) channels_->post(title, body, level);
}

void PushService::sendTestAlarm() {
    if (client_) {
        if (auto* sender = alarms::RemoteActionSender::installed()) sender->send("push.testAlarm", nlohmann::json::object());
        return;
    }
    channelResults_.clear();
    const auto now = clock().now();
    const PushConfig& current = config();
    if (!current.enabled || !(current.ntfyOn || current.pushoverOn || current.telegramOn || current.webhookOn))
        channelResults_["Push-Dienste"] = {false, "Push-Dienste (ntfy, Pushover, Telegram, Webhook): nicht eingeschaltet", now};
    if (!current.webPushOn)
        channelResults_["Web-Push"] = {false, "Web-Push an die Web-App: ausgeschaltet", now};
    else if (!webSubscriptionsPresent || !webSubscriptionsPresent())
        channelResults_["Web-Push"] = {false,
                                       "Web-Push: kein Gerät angemeldet (in der Web-App „Mehr → Benachrichtigungen → "
                                       "Aktivieren“)",
                                       now};
    if (onChange) onChange();
    AlarmEvent event;
    event.date = now;
    event.kind = AlarmEvent::Kind::raised;
    event.severity = AlarmSeverity::alarm;
    event.text = "Test-Alarm " + pushTimeOfDay(clock().now()) + " – bitte ignorieren";
    Notifier::post(event, "Quorvantis");
}

}  // namespace qv
