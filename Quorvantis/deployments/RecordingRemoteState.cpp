#include "Quorvantis/deployments/RecordingRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

DeploymentInfo DeploymentInfo::of(const Deployment& deployment) {
    DeploymentInfo info;
    info.id = deployment.id;
    info.name = deployment.name;
    info.location = deployment.location;
    info.notes = deployment.notes;
    info.start = deployment.start;
    info.end = deployment.end;
    info.deviceCount = static_cast<long long>(deployment.devices.size());
    info.eventCount = static_cast<long long>(deployment.events.size());
    const auto& events = deployment.events;
    const auto first = events.size() > lastEventsLimit ? events.end() - lastEventsLimit : events.begin();
    info.lastEvents.assign(first, events.end());
    return info;
}

nlohmann::json DeploymentInfo::toJSON() const {
    auto events = nlohmann::json::array();
    for (const auto& event : lastEvents)
        events.push_back({{"date", toUnixSeconds(event.date)},
                          {"source", event.source},
                          {"level", event.level},
                          {"text", event.text}});
    nlohmann::json json = {{"id", id},
                           {"name", name},
                           {"location", location},
                           {"notes", notes},
                           {"start", toUnixSeconds(start)},
                           {"deviceCount", deviceCount},
                           {"eventCount", eventCount},
                           {"lastEvents", std::move(events)}};
    if (end) json["end"] = toUnixSeconds(*end);
    return json;
}

DeploymentInfo DeploymentInfo::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Einsatz");
    DeploymentInfo info;
    info.id = r.text("id");
    info.name = r.text("name");
    info.location = r.text("location");
    info.notes = r.text("notes");
    info.start = r.date("start");
    info.end = r.optionalDate("end");
    info.deviceCount = r.integer("deviceCount");
    info.eventCount = r.integer("eventCount");
    for (const auto& item : r.array("lastEvents")) {
        const RemoteRecordReader e(item, "Einsatz-Ereignis");
        info.lastEvents.push_back({e.date("date"), e.text("source"), e.text("level"), e.text("text")});
    }
    return info;
}

nlohmann::json RecordingRemoteState::toJSON() const {
    auto list = nlohmann::json::array();
    for (const auto& info : archive) list.push_back(info.toJSON());
    nlohmann::json json = {{"archive", std::move(list)}};
    if (active) json["active"] = active->toJSON();
    return json;
}

std::optional<RecordingRemoteState> RecordingRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Aufzeichnung");
    RecordingRemoteState state;
    if (r.optional("active")) state.active = DeploymentInfo::fromJSON(r.object("active"));
    for (const auto& item : r.array("archive")) state.archive.push_back(DeploymentInfo::fromJSON(item));
    return state;
}

}  // namespace qv
