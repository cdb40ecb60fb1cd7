#include "Quorvantis/ui/alarms/ChangeRelay.h"

#include <vector>

namespace qv {

namespace {

// What the relay puts into the model's callback; found again by its type.
struct Forward {
    std::function<void()> previous;
    std::shared_ptr<ChangeRelay> relay;

    void operator()() const {
        // Both are held by value here: the callback may be replaced while it runs.
        const auto keepPrevious = previous;
        const auto keepRelay = relay;
        if (keepPrevious) keepPrevious();
        keepRelay->notify();
    }
};

}  // namespace

ChangeSubscription::ChangeSubscription(ChangeSubscription&& other) noexcept
    : relay_(std::move(other.relay_)), token_(other.token_) {
    other.token_ = 0;
}

ChangeSubscription& ChangeSubscription::operator=(ChangeSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        relay_ = std::move(other.relay_);
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

void ChangeSubscription::reset() {
    if (auto relay = relay_.lock()) relay->removeObserver(token_);
    relay_.reset();
    token_ = 0;
}

std::shared_ptr<ChangeRelay> ChangeRelay::on(std::function<void()>& callback) {
    if (const auto* installed = callback.target<Forward>()) return installed->relay;
    auto relay = std::make_shared<ChangeRelay>();
    callback = Forward{std::move(callback), relay};
    return relay;
}

ChangeSubscription ChangeRelay::observe(std::function<void()> observer) {
    const int token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return ChangeSubscription(weak_from_this(), token);
}

void ChangeRelay::removeObserver(int token) { observers_.erase(token); }

void ChangeRelay::notify() {
    const auto self = shared_from_this();
    std::vector<int> tokens;
    tokens.reserve(observers_.size());
    for (const auto& entry : observers_) tokens.push_back(entry.first);
    for (const int token : tokens) {
        const auto it = observers_.find(token);
        if (it == observers_.end()) continue;
        const auto observer = it->second;  // the observer may remove itself while it runs
        observer();
    }
}

}  // namespace qv
