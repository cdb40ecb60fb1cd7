#pragma once
// The one entry of the push channels (Web Push, ntfy, Pushover, Telegram, webhook). Every message
// for people passes through post(); the installed channels alone decide from their configuration
// whether and where it goes. Until channels are installed, post() delivers nothing. Main queue only.
#include <string>

#include "Quorvantis/notify/NoticeLevel.h"

namespace qv {

// What the push channels implement to receive the messages.
class PushChannels {
public:
    virtual ~PushChannels() = default;
    virtual void post(const std::string& title, const std::string& body, NoticeLevel level) = 0;
};

class PushService {
public:
    static PushService& shared();

    // Hands one message to the channels; no result and no error for the caller.
    void post(const std::string& title, const std::string& body, NoticeLevel level);

    // The channels, or nullptr. The installer keeps them alive while installed.
    PushChannels* channels() const { return channels_; }
    void setChannels(PushChannels* channels) { channels_ = channels; }

private:
    PushChannels* channels_ = nullptr;
};

}  // namespace qv
