#include "Quorvantis/limits/LimitsModel.h"

#include <vector>

#include "core/limits/Limits.h"

namespace qv {

LimitsModel& LimitsModel::shared() {
    static LimitsModel model(Limits::settings());
    return model;
}

LimitsModel::LimitsModel(LimitSettings initial) : settings_(std::move(initial)) {}

void LimitsModel::setSettings(LimitSettings settings) {
    settings_ = std::move(settings);
    // A copy: an observer may come or go while the others are called.
    std::vector<std::function<void()>> current;
    for (const auto& [token, observer] : observers_) current.push_back(observer);
    for (const auto& observer : current)
        if (observer) observer();
}

void LimitsModel::refresh() {
    LimitSettings now = Limits::settings();
    if (now == settings_) return;
    setSettings(std::move(now));
}

int LimitsModel::observe(std::function<void()> observer) {
    const int token = nextToken_++;
    observers_[token] = std::move(observer);
    return token;
}

void LimitsModel::removeObserver(int token) { observers_.erase(token); }

}  // namespace qv
