#pragma once
// The one entry of the push channels (Web Push, ntfy, Pushover, Telegram, webhook). Every message
// for people passes through post(); the installed channels alone decide from their configuration
// whether and where it goes. Until channels are installed, post() delivers nothing. Main queue only.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Clock.h"

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/notify/NoticeLevel.h"

namespace qv {

// What the push channels implement to receive the messages.
class PushChannels {
public:
    virtual ~PushChannels() = default;
    virtual void post(const std::string& title, const std::string& body, NoticeLevel level) = 0;
};

// The outcome of the latest delivery over one channel (for example "Web-Push iPhone").
struct ChannelResult {
    bool ok = false;
    std::string text;
    Clock::WallTime time{};
    bool operator==(const ChannelResult&) const = default;
};

// The push settings ("push.v1"). This build edits the Web Push switches; the other channels' fields
// are read for the test alarm, and every stored member is kept as it was (`stored`), so a save
// never loses what a fuller version wrote.
struct PushConfig {
    bool enabled = false;  // master switch of the outside services; Web Push does not depend on it
    bool webPushOn = true;
    bool webPushWarnings = true;
    bool includeCleared = true;
    bool ntfyOn = false;
    bool pushoverOn = false;
    bool telegramOn = false;
    bool webhookOn = false;
    nlohmann::json stored = nlohmann::json::object();

    static constexpr const char* defaultsKey = "push.v1";
    // Lenient: a missing member or one of another type keeps its default.
    static PushConfig decode(const nlohmann::json& json);
    nlohmann::json encode() const;
    // Web Push wants the level: alarms always, cleared with includeCleared, the rest with warnings.
    bool webPushWants(NoticeLevel level) const;
};

class PushService {
public:
    static PushService& shared();
    // `client`: the server's service sends and keeps the configuration; a client asks it (fixed
    // for the process's life).
    explicit PushService(bool client = ClientMode::active()) : client_(client) {}

    // Loaded from "push.v1" on first use (defaults in client mode, where the server's state rules).
    const PushConfig& config();
    // Server: takes over the stored record after a client wrote it (its secrets already merged).
    void reload();
    // Publishes and stores the record through the settings store (in client mode: to the server).
    void setConfig(PushConfig config);
    // Called after each change of config() or channelResults().
    std::function<void()> onChange;

    // The browsers' push, installed by the web server's push feature: the decorated title and body
    // to every subscription, and whether any subscription exists.
    std::function<void(const std::string& title, const std::string& body)> webBroadcast;
    std::function<bool()> webSubscriptionsPresent;

    // A test alarm over every way: in client mode the server's action "push.testAlarm"; otherwise
    // the results start afresh, each way that cannot deliver gets its reason, and an alarm
    // "Test-Alarm <time> – bitte ignorieren" of "Quorvantis" takes the whole alarm path.
    void sendTestAlarm();

    // Hands one message to the channels; no result and no error for the caller.
    void post(const std::string& title, const std::string& body, NoticeLevel level);

    // The channels, or nullptr. The installer keeps them alive while installed.
    PushChannels* channels() const { return channels_; }
    void setChannels(PushChannels* channels) { channels_ = channels; }

    // The latest result per channel name; a later delivery replaces the earlier one.
    const std::map<std::string, ChannelResult>& channelResults() const { return channelResults_; }
    // Also counts the outcome and makes it the last one ("HH:MM:SS · text").
    void recordChannelResult(const std::string& channel, ChannelResult result);
    // Since the start: the last outcome (none yet) and the number of outcomes.
    const std::optional<std::string>& lastResult() const { return lastResult_; }
    long long sentCount() const { return sentCount_; }

    // Client: the server's outcomes, each taken only when it differs; onChange when one did.
    void applyRemoteOutcomes(const std::optional<std::string>& lastResult,
                             const std::map<std::string, ChannelResult>& results, long long sentCount);
    // Client: the server's last push state (its "…Set" flags tell which secrets the server holds).
    const nlohmann::json& remoteSecrets() const { return remoteSecrets_; }
    void setRemoteSecrets(nlohmann::json state) { remoteSecrets_ = std::move(state); }
    // Client: the server's plain settings in place of the own; published without storing, since a
    // client's settings are the server's.
    void applyRemoteConfig(PushConfig config);

private:
    const bool client_;
    std::optional<PushConfig> config_;
    std::map<std::string, ChannelResult> channelResults_;
    std::optional<std::string> lastResult_;
    long long sentCount_ = 0;
    nlohmann::json remoteSecrets_ = nlohmann::json::object();
    PushChannels* channels_ = nullptr;
};

}  // namespace qv
