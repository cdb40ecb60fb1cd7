#pragma once
// The JSON payloads of the deployment recorder's actions from a client: "recording.start" and
// "recording.meta" carry RecordingMeta, "recording.delete" and "recording.get" a RecordingRef.
// fromJSON gives none when a key is missing, of the wrong type, or the id is no UUID.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

struct RecordingMeta {
    std::string name;
    std::string location;
    std::string notes;
    nlohmann::json toJSON() const;
    static std::optional<RecordingMeta> fromJSON(const nlohmann::json& json);
};

struct RecordingRef {
    std::string id;  // the deployment, upper-case UUID text
    nlohmann::json toJSON() const;
    static std::optional<RecordingRef> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
