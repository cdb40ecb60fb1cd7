#include "Quorvantis/meters/MeterHistoryLoader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

MeterHistoryLoader::MeterHistoryLoader(Fetch fetch) : state_(std::make_shared<State>()) {
    state_->fetch = std::move(fetch);
}

double MeterHistoryLoader::backoffSeconds(int failures) {
    return std::min(30.0 * std::pow(2.0, std::max(0, failures - 1)), 600.0);
}

void MeterHistoryLoader::next(const std::vector<std::shared_ptr<DeviceMonitor>>& monitors, Clock::WallTime now) {
    auto& state = *state_;
    if (state.loading) return;
    std::shared_ptr<DeviceMonitor> chosen;
    for (const auto& monitor : monitors) {
        if (!monitor || monitor->remoteHistoryLoaded()) continue;
        const auto waiting = state.retry.find(monitor->device().id);
        // A meter still waiting for its next attempt does not hold up the ones after it.
        if (waiting != state.retry.end() && waiting->second.at > now) continue;
        chosen = monitor;
        break;
    }
    if (!chosen) return;
    const std::string id = chosen->device().id;
    const auto since = chosen->lastUpdate().value_or(now) - fromSeconds(window);
    state.loading = id;
    std::weak_ptr<State> owner = state_;
    state.fetch(id, since, [owner, chosen, id](std::optional<MeterHistoryRemoteState> answer, std::exception_ptr error) {
        // The monitor may have left the store meanwhile: the history still goes into it.
        if (auto held = owner.lock()) finish(*held, *chosen, id, std::move(answer), error);
    });
}

void MeterHistoryLoader::finish(State& state, DeviceMonitor& monitor, const std::string& id,
                                std::optional<MeterHistoryRemoteState> answer, std::exception_ptr error) {
    if (!error && !answer) error = std::make_exception_ptr(RemoteDecodingError("Verlauf fehlt in der Antwort"));
    if (!error) {
        monitor.applyRemoteHistory(*answer);
        state.retry.erase(id);
        state.loading.reset();
        return;
    }
    const int failures = (state.retry.count(id) ? state.retry[id].failures : 0) + 1;
    state.retry[id] = Retry{clock().now() + fromSeconds(backoffSeconds(failures)), failures};
    auto& client = RemoteClient::shared();
    client.lastError = "Verlauf " + monitor.device().name + ": " + RemoteClient::errorText(error);
    client.lastErrorSource = RemoteClient::ErrorSource::action;
    state.loading.reset();
}

MeterHistoryLoader::Fetch MeterHistoryLoader::remoteClientFetch() {
    return [](const std::string& meterID, Clock::WallTime since, Done done) {
        const MeterHistoryRequest request{meterID, since};
        RemoteClient::shared().action(
            "meter.history", RemoteStateJSON::encode(request.toJSON()),
            [done = std::move(done)](std::optional<std::string> body, std::exception_ptr error) {
                if (error) return done(std::nullopt, error);
                std::optional<MeterHistoryRemoteState> answer;
                try {
                    answer = MeterHistoryRemoteState::fromJSON(RemoteStateJSON::decode(body.value_or("")));
                } catch (...) {
                    return done(std::nullopt, std::current_exception());
                }
                done(std::move(answer), nullptr);
            });
    };
}

}  // namespace qv
