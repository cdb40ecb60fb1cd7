#include "Quorvantis/notify/PushSecrets.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "platform/Base64.h"

namespace qv {

namespace {

constexpr const char* clearedSecretsKey = "clearedSecrets";

// A setting value as a client sends it: data (as {"$data": base64} or binary), JSON text, or the
// record itself. `wrap` puts a record back into the same form.
struct PushSettingForm {
    nlohmann::json record;
    enum class Kind { dataObject, binary, text, plain } kind = Kind::plain;

    nlohmann::json wrap(const nlohmann::json& value) const {
        const std::string text = value.dump();
        switch (kind) {
        case Kind::dataObject:
            return {{"$data", base64Encode(std::string_view(text))}};
        case Kind::binary:
            return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
        case Kind::text:
            return text;
        case Kind::plain:
            break;
        }
        return value;
    }
};

std::optional<PushSettingForm> pushSettingForm(const nlohmann::json& value) {
    PushSettingForm form;
    std::string text;
    if (value.is_object() && value.size() == 1 && value.contains("$data") && value["$data"].is_string()) {
        const auto bytes = base64Decode(value["$data"].get<std::string>());
        if (!bytes) return std::nullopt;
        text.assign(bytes->begin(), bytes->end());
        form.kind = PushSettingForm::Kind::dataObject;
    } else if (value.is_binary()) {
        text.assign(value.get_binary().begin(), value.get_binary().end());
        form.kind = PushSettingForm::Kind::binary;
    } else if (value.is_string()) {
        text = value.get<std::string>();
        form.kind = PushSettingForm::Kind::text;
    } else {
        form.record = value;
        return form;
    }
    form.record = nlohmann::json::parse(text, nullptr, false);
    if (form.record.is_discarded()) return std::nullopt;
    return form;
}

bool pushSecretFilled(const nlohmann::json& record, const std::string& field) {
    const auto it = record.find(field);
    return it != record.end() && it->is_string() && !it->get<std::string>().empty();
}

}  // namespace

const std::vector<std::string>& PushSecrets::fields() {
    static const std::vector<std::string> names{"ntfyTopic",     "ntfyToken",    "pushoverToken", "pushoverUser",
                                                "telegramToken", "telegramChat", "webhookURL"};
    return names;
}

nlohmann::json PushSecrets::merge(const nlohmann::json& incoming, const nlohmann::json& current) {
    nlohmann::json result = incoming.is_object() ? incoming : nlohmann::json::object();
    const nlohmann::json server = current.is_object() ? current : nlohmann::json::object();
    std::vector<std::string> cleared;
    if (const auto list = result.find(clearedSecretsKey); list != result.end() && list->is_array())
        for (const auto& name : *list)
            if (name.is_string()) cleared.push_back(name.get<std::string>());
    result.erase(clearedSecretsKey);
    for (const auto& field : fields()) {
        if (pushSecretFilled(result, field)) continue;  // typed on the client: replaces the server's value
        if (std::find(cleared.begin(), cleared.end(), field) != cleared.end()) {
            result[field] = "";
        } else if (const auto kept = server.find(field); kept != server.end()) {
            result[field] = *kept;
        } else {
            result.erase(field);
        }
    }
    return result;
}

void PushSecrets::registerServerMerge() {
    RemoteConfig::preparers()[PushConfig::defaultsKey] = [](const nlohmann::json& value) {
        const auto form = pushSettingForm(value);
        if (!form || !form->record.is_object()) throw RemoteConfig::Refused("Keine gültigen Push-Einstellungen");
        const auto current = StoredJSON::read(PushConfig::defaultsKey);
        return form->wrap(merge(form->record, current.value_or(nlohmann::json::object())));
    };
}

}  // namespace qv
