#include "Quorvantis/meters/MeterStatus.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qv {

std::string_view MeterStatus::caseName(State state) {
    switch (state) {
    case State::idle: return "idle";
    case State::connecting: return "connecting";
    case State::online: return "online";
    case State::error: return "error";
    }
    return "idle";
}

nlohmann::json MeterStatus::toJSON() const {
    nlohmann::json json = {{"state", std::string(caseName(state))}};
    if (state == State::error) json["message"] = message;
    return json;
}

MeterStatus MeterStatus::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) throw std::invalid_argument("Status ist kein Objekt");
    const auto it = json.find("state");
    if (it == json.end() || !it->is_string()) throw std::invalid_argument("Status ohne \"state\"");
    const auto& text = it->get_ref<const std::string&>();
    if (text == "connecting") return connecting();
    if (text == "online") return online();
    if (text == "error") {
        const auto m = json.find("message");
        if (m == json.end() || m->is_null()) return error({});
        if (!m->is_string()) throw std::invalid_argument("Status mit falscher \"message\"");
        return error(m->get<std::string>());
    }
    return idle();
}

}  // namespace qv
