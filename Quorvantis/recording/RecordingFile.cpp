#include "Quorvantis/recording/RecordingFile.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

nlohmann::json RecordingFileRequest::toJSON() const { return {{"name", name}}; }
std::optional<RecordingFileRequest> RecordingFileRequest::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return RecordingFileRequest{RemoteRecordReader(json, "Aufzeichnung").text("name")}; });
}

nlohmann::json RecordingFile::toJSON() const { return {{"name", name}, {"text", text}}; }
std::optional<RecordingFile> RecordingFile::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Aufzeichnung");
        return RecordingFile{r.text("name"), r.text("text")};
    });
}

}  // namespace qv
