#pragma once
// The request and the answer of "meter.recording.get": a client asks its server for one finished
// recording by name. fromJSON gives none when a required key is missing or has the wrong type;
// keys it does not know are ignored.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

struct RecordingFileRequest {  // "meter.recording.get"
    std::string name;
    nlohmann::json toJSON() const;
    static std::optional<RecordingFileRequest> fromJSON(const nlohmann::json& json);
};

struct RecordingFile {  // the answer of "meter.recording.get"
    std::string name;
    std::string text;
    nlohmann::json toJSON() const;
    static std::optional<RecordingFile> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
