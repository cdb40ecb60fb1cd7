#include "Quorvantis/notify/NoticesRemoteState.h"

#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

nlohmann::json NoticesRemoteState::toJSON() const {
    auto list = nlohmann::json::array();
    for (const auto& notice : notices)
        list.push_back({{"id", notice.id},
                        {"date", toUnixSeconds(notice.date)},
                        {"title", notice.title},
                        {"text", notice.text},
                        {"level", notice.level}});
    return list;
}

std::optional<NoticesRemoteState> NoticesRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_array()) throw RemoteDecodingError("Meldungen: Liste erwartet");
    NoticesRemoteState state;
    for (const auto& item : json) {
        const RemoteRecordReader r(item, "Meldung");
        state.notices.push_back(Notice{r.text("id"), r.date("date"), r.text("title"), r.text("text"), r.text("level")});
    }
    return state;
}

}  // namespace qv
