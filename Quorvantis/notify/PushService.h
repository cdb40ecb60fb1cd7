#pragma once
// The one entry of the push channels (Web Push, ntfy, Pushover, Telegram, webhook). Every message
// for people passes through post(); the installed channels alone decide from their configuration
// whether and where it goes. Until channels are installed, post() delivers nothing. Main queue only.
#include <map>
#include <string>

#include "platform/Clock.h"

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

class PushService {
public:
    static PushService& shared();

    // Hands one message to the channels; no result and no error for the caller.
    void post(const std::string& title, const std::string& body, NoticeLevel level);

    // The channels, or nullptr. The installer keeps them alive while installed.
    PushChannels* channels() const { return channels_; }
    void setChannels(PushChannels* channels) { channels_ = channels; }

    // The latest result per channel name; a later delivery replaces the earlier one.
    const std::map<std::string, ChannelResult>& channelResults() const { return channelResults_; }
    void recordChannelResult(const std::string& channel, ChannelResult result) {
        channelResults_[channel] = std::move(result);
    }

private:
    std::map<std::string, ChannelResult> channelResults_;
    PushChannels* channels_ = nullptr;
};

}  // namespace qv
