// The stored and mirrored alarm records: configuration with its rules, events, rule states and
// the mirrored alarm state, and the stored texts that hold them.

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/base/AlarmJSON.h"
#include "Quorvantis/alarms/AlarmRemoteState.h"
#include "Quorvantis/alarms/AlarmRule.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    AlarmRemoteState state;
    state.commLost = true;
    return {bytes(AlarmConfig{}.toJSON().dump()), bytes(state.toJSON().dump()),
            bytes(AlarmEvent{}.toJSON().dump()), bytes(AlarmEvent{}.toJSON(AlarmJSONForm::remote).dump()),
            bytes(AlarmRuleState{}.toJSON().dump()), bytes(R"({"threshold":"inf","delay":"nan"})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    for (const auto form : {AlarmJSONForm::stored, AlarmJSONForm::remote}) {
        std::vector<std::string> repairs;
        const auto config = AlarmConfig::fromJSON(*json, form, repairs);
        require(config.has_value() == json->is_object(), "Alarmkonfiguration: jedes Objekt wird gelesen");
        if (config) (void)config->effectiveCommLossDelay();
        qv::fuzz::requireRoundTrip(
            *json, [form](const nlohmann::json& j) { return AlarmEvent::fromJSON(j, form); },
            [form](const AlarmEvent& e) { return e.toJSON(form); }, "Alarmereignis: Hin- und Rückweg");
        qv::fuzz::requireRoundTrip(
            *json, [form](const nlohmann::json& j) { return AlarmRuleState::fromJSON(j, form); },
            [form](const AlarmRuleState& s) { return s.toJSON(form); }, "Regelzustand: Hin- und Rückweg");
        (void)AlarmJSON::number(*json, form);
        (void)AlarmJSON::date(*json, form);
    }
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return AlarmRule::fromJSON(j); },
        [](const AlarmRule& rule) { return rule.toJSON(); }, "Alarmregel: Hin- und Rückweg");
    if (const auto state = AlarmRemoteState::fromJSON(*json)) (void)state->toJSON().dump();
    (void)AlarmJSON::integer(*json);
    if (const auto stored = AlarmJSON::parseStored(*json))
        (void)AlarmJSON::storedText(nlohmann::ordered_json::parse(stored->dump()));
    return 0;
}
