// The alarm engine's log actions, its export and its client-mode mirror.
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmLogExport.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/UUIDText.h"

namespace qv {
inline namespace alarms {

namespace {

void send(const std::string& name, const nlohmann::json& payload) {
    if (auto* sender = RemoteActionSender::installed()) sender->send(name, payload);
}

std::optional<std::string> encodeEvents(const std::vector<AlarmEvent>& events) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& event : events) list.push_back(event.toJSON());
    return AlarmJSON::storedText(list);
}

// Equal when both encodings exist and match, or when neither can be made.
template <typename Encoded>
bool sameEncoding(const Encoded& a, const Encoded& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

void AlarmEngine::acknowledge(const std::string& eventID) {
    if (client_) {
        send("alarms.ack", {{"id", deviceID_}, {"event", eventID}});
        return;
    }
    const auto wanted = UUIDText::canonical(eventID).value_or(eventID);
    for (auto& event : events_) {
        if (event.id != wanted) continue;
        event.acknowledged = true;
        saveEvents();
        changed();
        return;
    }
}

void AlarmEngine::acknowledgeAll() {
    if (client_) {
        send("alarms.ackAll", {{"id", deviceID_}});
        return;
    }
    for (auto& event : events_) event.acknowledged = true;
    saveEvents();
    changed();
}

void AlarmEngine::clearLog() {
    if (client_) {
        send("alarms.clearLog", {{"id", deviceID_}});
        return;
    }
    events_.clear();
    saveEvents();
    changed();
}

std::string AlarmEngine::exportCSV() const { return AlarmLogExport::csv(events_, deviceName_); }

AlarmRemoteState AlarmEngine::remoteState() const {
    AlarmRemoteState state;
    state.config = config_;
    state.states = states_;  // keys are canonical UUID texts already
    state.events = events_;
    state.commLost = commLost_;
    return state;
}

void AlarmEngine::applyRemote(const AlarmRemoteState& state) {
    if (!sameEncoding(AlarmJSON::storedText(config_.toJSON()), AlarmJSON::storedText(state.config.toJSON())))
        setConfig(state.config);

    // The canonical spelling of a rule id wins over any other spelling of the same id.
    std::map<std::string, RuleState> received;
    for (const auto& [key, value] : state.states) {
        const auto id = UUIDText::canonical(key);
        if (!id) continue;
        if (*id == key) {
            received[*id] = value;
        } else {
            received.emplace(*id, value);
        }
    }
    if (received != states_) states_ = std::move(received);

    if (!sameEncoding(encodeEvents(events_), encodeEvents(state.events))) events_ = state.events;
    if (commLost_ != state.commLost) commLost_ = state.commLost;
    changed();
}

}  // namespace alarms
}  // namespace qv
