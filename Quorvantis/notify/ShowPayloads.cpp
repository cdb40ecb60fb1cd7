#include "Quorvantis/notify/ShowPayloads.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteRecordReader.h"
#include "platform/Base64.h"

namespace qv {

nlohmann::json ShowStart::toJSON() const { return {{"hours", hours}}; }
std::optional<ShowStart> ShowStart::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return ShowStart{RemoteRecordReader(json, "Show-Modus").number("hours")}; });
}

nlohmann::json ProfileSave::toJSON() const { return {{"name", name}, {"notes", notes}}; }
std::optional<ProfileSave> ProfileSave::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Show-Profil");
        return ProfileSave{r.text("name"), r.text("notes")};
    });
}

nlohmann::json ProfileRef::toJSON() const { return {{"file", file}}; }
std::optional<ProfileRef> ProfileRef::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return ProfileRef{RemoteRecordReader(json, "Show-Profil").text("file")}; });
}

nlohmann::json ProfileImport::toJSON() const { return {{"data", base64Encode(data)}}; }
std::optional<ProfileImport> ProfileImport::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "Show-Profil");
        const auto bytes = base64Decode(r.text("data"));
        if (!bytes) r.fail("data");
        return ProfileImport{std::string(bytes->begin(), bytes->end())};
    });
}

}  // namespace qv
