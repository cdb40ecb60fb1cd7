#include "Quorvantis/deployments/RecordingPayloads.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

nlohmann::json RecordingMeta::toJSON() const { return {{"name", name}, {"location", location}, {"notes", notes}}; }
std::optional<RecordingMeta> RecordingMeta::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Einsatz");
        return RecordingMeta{r.text("name"), r.text("location"), r.text("notes")};
    });
}

nlohmann::json RecordingRef::toJSON() const { return {{"id", id}}; }
std::optional<RecordingRef> RecordingRef::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return RecordingRef{RemoteRecordReader(json, "Einsatz").uuid("id")}; });
}

}  // namespace qv
