#include "Quorvantis/dmx/RemoteDMXLoop.h"

#include <utility>
#include <variant>

namespace qv {

RemoteDMXLoop::Server RemoteDMXLoop::remoteClient() {
    return {[](const UniverseKey& key, const std::optional<std::string>& source,
               std::function<void(DMXRemote::Result)> done) { DMXRemote::fetch(key, source, std::move(done)); },
            [] { return DMXRemote::serverOffers(); }};
}

RemoteDMXLoop::RemoteDMXLoop(UniverseKey key, Server server) : key_(key), server_(std::move(server)) {}

RemoteDMXLoop::~RemoteDMXLoop() {
    changed = nullptr;
    cancel();
}

void RemoteDMXLoop::setKey(const UniverseKey& key) {
    key_ = key;
    restart();
}

void RemoteDMXLoop::setSourceID(std::optional<std::string> id) {
    sourceID_ = std::move(id);
    restart();
}

void RemoteDMXLoop::setAppActive(bool active) {
    appActive_ = active;
    restart();
}

void RemoteDMXLoop::show(std::optional<bool> appActive) {
    shown_ = true;
    appActive_ = appActive.value_or(true);
    restart();
}

void RemoteDMXLoop::hide() {
    shown_ = false;
    restart();
}

std::string RemoteDMXLoop::taskIdentifier() const {
    return DMXRemote::keyText(key_) + "|" + sourceID_.value_or(std::string{}) + (appActive_ ? "" : "|pause");
}

RemoteDMXLoop::View RemoteDMXLoop::view(Clock::WallTime now) const {
    if (replyKey_ != DMXRemote::keyText(key_)) return {std::nullopt, loadingNote};
    View shown;
    if (reply_) shown.feed = DMXRemote::feed(*reply_, now);
    shown.note = note_;
    return shown;
}

void RemoteDMXLoop::cancel() {
    ++task_;
    wait_.cancel();
    wait_ = TimerHandle{};
    inFlight_ = false;
    running_.reset();
}

void RemoteDMXLoop::restart() {
    if (!shown_) {
        if (running_) cancel();
        return;
    }
    const std::string identity = taskIdentifier();
    if (running_ == identity) return;
    cancel();
    running_ = identity;
    runTask();
}

void RemoteDMXLoop::runTask() {
    const std::string k = DMXRemote::keyText(key_);
    if (!appActive_) {
        // No request in the background; the values on screen stay.
        if (replyKey_ == k) {
            note_ = pausedNote;
            notify();
        }
        return;
    }
    if (server_.offers && !server_.offers()) {
        replyKey_ = k;
        reply_.reset();
        note_ = updateNote;
        notify();
        return;
    }
    request(task_);
}

void RemoteDMXLoop::request(std::uint64_t task) {
    inFlight_ = true;
    std::weak_ptr<char> alive = alive_;
    server_.fetch(key_, sourceID_, [this, alive, task](DMXRemote::Result result) {
        if (alive.expired() || task != task_) return;  // a cancelled task stores nothing more
        answered(task, std::move(result));
    });
}

void RemoteDMXLoop::answered(std::uint64_t task, DMXRemote::Result result) {
    inFlight_ = false;
    const std::string k = DMXRemote::keyText(key_);
    double wait = waitAfterAnswer;
    if (auto* reply = std::get_if<DMXRemote::Reply>(&result)) {
        reply_ = std::move(*reply);
        replyKey_ = k;
        note_.reset();
    } else {
        // The last values stay; only the note tells of the failure.
        replyKey_ = k;
        note_ = failurePrefix + std::get<DMXRemote::Failure>(result).text;
        wait = waitAfterFailure;
    }
    std::weak_ptr<char> alive = alive_;
    wait_ = mainQueue().postAfter(fromSeconds(wait), [this, alive, task] {
        if (alive.expired() || task != task_) return;
        request(task);
    });
    notify();
}

void RemoteDMXLoop::notify() {
    if (changed) changed();
}

}  // namespace qv
