#include "Quorvantis/notify/ShowModeRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

ShowModeRemoteState ShowModeRemoteState::of(const ShowMode& mode) {
    return {mode.until(), mode.since(), mode.held()};
}

nlohmann::json ShowModeRemoteState::toJSON() const {
    nlohmann::json json = nlohmann::json::object();
    if (until) json["until"] = toUnixSeconds(*until);
    if (since) json["since"] = toUnixSeconds(*since);
    auto list = nlohmann::json::array();
    for (const auto& message : held) {
        nlohmann::json item = {{"date", toUnixSeconds(message.date)}, {"title", message.title}, {"text", message.text}};
        if (message.level) item["level"] = *message.level;
        list.push_back(std::move(item));
    }
    json["held"] = std::move(list);
    return json;
}

std::optional<ShowModeRemoteState> ShowModeRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Show-Modus");
    ShowModeRemoteState state;
    state.until = r.optionalDate("until");
    state.since = r.optionalDate("since");
    for (const auto& item : r.array("held")) {
        const RemoteRecordReader m(item, "Show-Modus, gehaltene Meldung");
        state.held.push_back(HeldMessage{m.date("date"), m.text("title"), m.text("text"), m.optionalText("level")});
    }
    return state;
}

}  // namespace qv
