#include "Quorvantis/notify/PushRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {
namespace {

// The members PushConfig does not type yet are read from its stored record, with their defaults.
std::string pushStoredText(const nlohmann::json& stored, const char* key, const std::string& fallback = {}) {
    const auto it = stored.find(key);
    return it != stored.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool pushStoredFlag(const nlohmann::json& stored, const char* key, bool fallback) {
    const auto it = stored.find(key);
    return it != stored.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

constexpr const char* publicNtfyServer = "https://ntfy.sh";

}  // namespace

PushRemoteState PushRemoteState::of(PushService& service) {
    const PushConfig& config = service.config();
    const nlohmann::json& stored = config.stored.is_object() ? config.stored : nlohmann::json::object();
    const auto set = [&stored](const char* key) { return !pushStoredText(stored, key).empty(); };
    PushRemoteState s;
    s.enabled = config.enabled;
    s.ntfyWarnings = pushStoredFlag(stored, "ntfyWarnings", true);
    s.pushoverWarnings = pushStoredFlag(stored, "pushoverWarnings", true);
    s.telegramWarnings = pushStoredFlag(stored, "telegramWarnings", true);
    s.webhookWarnings = pushStoredFlag(stored, "webhookWarnings", true);
    s.webPushWarnings = config.webPushWarnings;
    // The configuration's own switch decides nothing: the channels' switches do.
    s.includeWarnings = s.ntfyWarnings || s.pushoverWarnings || s.telegramWarnings || s.webhookWarnings || s.webPushWarnings;
    s.includeCleared = config.includeCleared;
    const auto rate = stored.find("maxPerMinute");
    s.maxPerMinute = rate != stored.end() && rate->is_number_integer() ? rate->get<long long>() : 6;
    s.webPushOn = config.webPushOn;
    s.ntfyOn = config.ntfyOn;
    s.ntfyServer = pushStoredText(stored, "ntfyServer", publicNtfyServer);
    s.ntfyTopicSet = set("ntfyTopic");
    s.ntfyTokenSet = set("ntfyToken");
    s.pushoverOn = config.pushoverOn;
    s.pushoverSet = set("pushoverToken") && set("pushoverUser");
    s.telegramOn = config.telegramOn;
    s.telegramSet = set("telegramToken") && set("telegramChat");
    s.webhookOn = config.webhookOn;
    s.webhookSet = set("webhookURL");
    s.lastResult = service.lastResult();
    s.channelResults = service.channelResults();
    s.sentCount = service.sentCount();
    return s;
}

nlohmann::json PushRemoteState::toJSON() const {
    auto results = nlohmann::json::object();
    for (const auto& [channel, result] : channelResults)
        results[channel] = {{"ok", result.ok}, {"text", result.text}, {"time", toUnixSeconds(result.time)}};
    nlohmann::json json = {
        {"enabled", enabled},           {"includeWarnings", includeWarnings}, {"ntfyWarnings", ntfyWarnings},
        {"pushoverWarnings", pushoverWarnings}, {"telegramWarnings", telegramWarnings},
        {"webhookWarnings", webhookWarnings},   {"webPushWarnings", webPushWarnings},
        {"includeCleared", includeCleared},     {"maxPerMinute", maxPerMinute},
        {"webPushOn", webPushOn},       {"ntfyOn", ntfyOn},                   {"ntfyServer", ntfyServer},
        {"ntfyTopicSet", ntfyTopicSet}, {"ntfyTokenSet", ntfyTokenSet},       {"pushoverOn", pushoverOn},
        {"pushoverSet", pushoverSet},   {"telegramOn", telegramOn},           {"telegramSet", telegramSet},
        {"webhookOn", webhookOn},       {"webhookSet", webhookSet},           {"channelResults", std::move(results)},
        {"sentCount", sentCount}};
    if (lastResult) json["lastResult"] = *lastResult;
    return json;
}

std::optional<PushRemoteState> PushRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Push-Einstellungen");
    PushRemoteState s;
    s.enabled = r.flag("enabled");
    s.includeWarnings = r.flag("includeWarnings");
    // A server one version older sends the one switch only: it stands for every channel.
    s.ntfyWarnings = r.optionalFlag("ntfyWarnings").value_or(s.includeWarnings);
    s.pushoverWarnings = r.optionalFlag("pushoverWarnings").value_or(s.includeWarnings);
    s.telegramWarnings = r.optionalFlag("telegramWarnings").value_or(s.includeWarnings);
    s.webhookWarnings = r.optionalFlag("webhookWarnings").value_or(s.includeWarnings);
    s.webPushWarnings = r.optionalFlag("webPushWarnings").value_or(s.includeWarnings);
    s.includeCleared = r.flag("includeCleared");
    s.maxPerMinute = r.integer("maxPerMinute");
    s.webPushOn = r.flag("webPushOn");
    s.ntfyOn = r.flag("ntfyOn");
    s.ntfyServer = r.text("ntfyServer");
    s.ntfyTopicSet = r.flag("ntfyTopicSet");
    s.ntfyTokenSet = r.flag("ntfyTokenSet");
    s.pushoverOn = r.flag("pushoverOn");
    s.pushoverSet = r.flag("pushoverSet");
    s.telegramOn = r.flag("telegramOn");
    s.telegramSet = r.flag("telegramSet");
    s.webhookOn = r.flag("webhookOn");
    s.webhookSet = r.flag("webhookSet");
    s.lastResult = r.optionalText("lastResult");
    for (const auto& [channel, item] : r.object("channelResults").items()) {
        const RemoteRecordReader c(item, "Push-Ergebnis");
        s.channelResults[channel] = ChannelResult{c.flag("ok"), c.text("text"), c.date("time")};
    }
    s.sentCount = r.integer("sentCount");
    return s;
}

void PushRemoteState::applyTo(PushService& service) const {
    PushConfig config = service.config();
    nlohmann::json stored = config.encode();  // the client's own secrets stay in it
    stored["includeWarnings"] = includeWarnings;
    stored["ntfyWarnings"] = ntfyWarnings;
    stored["pushoverWarnings"] = pushoverWarnings;
    stored["telegramWarnings"] = telegramWarnings;
    stored["webhookWarnings"] = webhookWarnings;
    stored["webPushWarnings"] = webPushWarnings;
    stored["warningsDefaultApplied"] = true;
    stored["maxPerMinute"] = maxPerMinute;
    stored["ntfyServer"] = ntfyServer;
    stored["enabled"] = enabled;
    stored["includeCleared"] = includeCleared;
    stored["webPushOn"] = webPushOn;
    stored["ntfyOn"] = ntfyOn;
    stored["pushoverOn"] = pushoverOn;
    stored["telegramOn"] = telegramOn;
    stored["webhookOn"] = webhookOn;
    service.applyRemoteConfig(PushConfig::decode(stored));
    service.setRemoteSecrets(toJSON());
    service.applyRemoteOutcomes(lastResult, channelResults, sentCount);
}

}  // namespace qv
