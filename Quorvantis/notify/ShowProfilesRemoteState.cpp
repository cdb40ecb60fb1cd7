#include "Quorvantis/notify/ShowProfilesRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

nlohmann::json ShowProfilesRemoteState::toJSON() const {
    auto list = nlohmann::json::array();
    for (const auto& entry : entries)
        list.push_back({{"file", entry.file},
                        {"name", entry.name},
                        {"notes", entry.notes},
                        {"saved", toUnixSeconds(entry.saved)},
                        {"appVersion", entry.appVersion},
                        {"summary", entry.summary}});
    return {{"current", current}, {"entries", std::move(list)}};
}

std::optional<ShowProfilesRemoteState> ShowProfilesRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "Show-Profile");
    ShowProfilesRemoteState state;
    state.current = r.text("current");
    for (const auto& item : r.array("entries")) {
        const RemoteRecordReader e(item, "Show-Profil");
        state.entries.push_back(ShowProfileInfo{e.text("file"), e.text("name"), e.text("notes"), e.date("saved"),
                                                e.text("appVersion"), e.text("summary")});
    }
    return state;
}

}  // namespace qv
