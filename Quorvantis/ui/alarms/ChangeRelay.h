#pragma once
// Lets several views watch one model whose change callback is a single std::function (the alarm
// engine's and the meter monitor's onChange). The first view that asks installs a relay in the
// callback; whatever the callback did before still runs first, then every observer of the relay.
// The relay lives as long as the callback holds it or a subscription refers to it.
//
//   auto relay = qv::ChangeRelay::on(engine.onChange);
//   subscription_ = relay->observe([this] { refresh(); });   // ends with the subscription
//
// Main queue only.
#include <functional>
#include <map>
#include <memory>

namespace qv {

class ChangeRelay;

// Ends an observation when it is destroyed or reset. Move-only.
class ChangeSubscription {
public:
    ChangeSubscription() = default;
    ChangeSubscription(std::weak_ptr<ChangeRelay> relay, int token) : relay_(std::move(relay)), token_(token) {}
    ~ChangeSubscription() { reset(); }
    ChangeSubscription(ChangeSubscription&& other) noexcept;
    ChangeSubscription& operator=(ChangeSubscription&& other) noexcept;
    ChangeSubscription(const ChangeSubscription&) = delete;
    ChangeSubscription& operator=(const ChangeSubscription&) = delete;

    void reset();

private:
    std::weak_ptr<ChangeRelay> relay_;
    int token_ = 0;
};

class ChangeRelay : public std::enable_shared_from_this<ChangeRelay> {
public:
    // The relay installed in `callback`; installs one when there is none yet.
    static std::shared_ptr<ChangeRelay> on(std::function<void()>& callback);

    [[nodiscard]] ChangeSubscription observe(std::function<void()> observer);
    void removeObserver(int token);

    // Calls every observer. An observer removed by an earlier one in the same round is not called.
    void notify();

    std::size_t observerCount() const { return observers_.size(); }

private:
    std::map<int, std::function<void()>> observers_;
    int nextToken_ = 1;
};

}  // namespace qv
