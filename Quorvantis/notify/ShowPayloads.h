#pragma once
// The JSON payloads of the show mode's and the show profiles' actions from a client: "show.start"
// (ShowStart), "profiles.save" (ProfileSave), "profiles.load", "profiles.delete" and "profiles.get"
// (ProfileRef) and "profiles.import" (ProfileImport, the file as Base64). fromJSON gives none when
// a key is missing, of the wrong type, or "data" is no Base64.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

struct ShowStart {
    double hours = 0;  // the quiet period; the show mode limits it to 0 to 24
    nlohmann::json toJSON() const;
    static std::optional<ShowStart> fromJSON(const nlohmann::json& json);
};

struct ProfileSave {
    std::string name;
    std::string notes;
    nlohmann::json toJSON() const;
    static std::optional<ProfileSave> fromJSON(const nlohmann::json& json);
};

struct ProfileRef {
    std::string file;  // a file name in the server's profile folder
    nlohmann::json toJSON() const;
    static std::optional<ProfileRef> fromJSON(const nlohmann::json& json);
};

struct ProfileImport {
    std::string data;  // the bytes of a ".qvshow" file
    nlohmann::json toJSON() const;
    static std::optional<ProfileImport> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
