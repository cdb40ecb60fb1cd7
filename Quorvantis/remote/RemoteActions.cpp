#include "Quorvantis/remote/RemoteActions.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/MainQueue.h"

namespace qv {

std::map<std::string, RemoteActions::Handler>& RemoteActions::handlers() {
    static std::map<std::string, Handler> table;
    return table;
}

void RemoteActions::handle(const std::string& name, const std::string& payload, Answer answer) {
    const auto it = handlers().find(name);
    if (it == handlers().end()) {
        answer(std::nullopt, std::make_exception_ptr(UnknownAction("Unbekannte Aktion: " + name)));
        return;
    }
    try {
        it->second(payload, answer);
    } catch (...) {
        answer(std::nullopt, std::current_exception());
    }
}

namespace {

const std::string kBadRequest = "Ungültige Anfrage: ";

// The field a careless read looked up and did not find; the library names it in its own text,
// "key 'name' not found". None when the text names no field.
std::optional<std::string> missingField(const nlohmann::json::out_of_range& error) {
    const std::string text = error.what();
    const auto start = text.find("key '");
    if (start == std::string::npos) return std::nullopt;
    const auto end = text.find("' not found", start + 5);
    if (end == std::string::npos || end == start + 5) return std::nullopt;
    return text.substr(start + 5, end - start - 5);
}

std::string internalFault(const std::string& name) { return "Interner Fehler bei der Aktion „" + name + "“"; }

}  // namespace

RemoteActions::Refusal RemoteActions::refusal(const std::string& name, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const UnknownAction&) {
        return {404, "Aktion „" + name + "“ gibt es auf diesem Server nicht"};
    } catch (const RemoteDecodingError& refused) {
        return {400, refused.what()};
    } catch (const nlohmann::json::parse_error&) {
        return {400, kBadRequest + "kein gültiges JSON"};
    } catch (const nlohmann::json::type_error& wrong) {
        // Text that is no UTF-8 cannot come from a parsed payload: the server's answer held it.
        if (wrong.id == 316) return {500, internalFault(name)};
        return {400, kBadRequest + "ein Wert hat den falschen Typ"};
    } catch (const nlohmann::json::out_of_range& outside) {
        if (const auto field = missingField(outside)) return {400, kBadRequest + "„" + *field + "“ fehlt"};
        return {400, kBadRequest + "ein Wert liegt außerhalb des erlaubten Bereichs"};
    } catch (const nlohmann::json::exception&) {
        return {400, kBadRequest + "die Daten passen nicht"};
    } catch (const std::system_error&) {
        return {500, internalFault(name)};
    } catch (const std::runtime_error& failure) {
        // The handlers' own failures: their text is German.
        return {500, failure.what()};
    } catch (const std::exception&) {
        // The standard library's own failures (logic errors, bad_alloc, bad casts and accesses) say
        // English: the client learns only that the action failed.
        return {500, internalFault(name)};
    } catch (...) {
        return {500, "Unbekannter Fehler"};
    }
}

void RemoteActions::send(const std::string& name, const nlohmann::json& value) {
    std::string payload;
    try {
        payload = RemoteStateJSON::encode(value);
    } catch (...) {
        payload.clear();  // the command is sent all the same
    }
    mainQueue().post([name, payload] {
        auto& client = RemoteClient::shared();
        client.action(name, payload, [&client, name](std::optional<std::string>, std::exception_ptr error) {
            if (error)
                client.setLastError(name + ": " + RemoteClient::errorText(error), RemoteClient::ErrorSource::action);
        });
    });
}

std::string RemoteOK::encode() const { return nlohmann::json{{"ok", ok}}.dump(); }

std::optional<RemoteOK> RemoteOK::decode(const std::string& bytes) {
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (!json.is_object() || !json.contains("ok") || !json["ok"].is_boolean()) return std::nullopt;
    return RemoteOK{json["ok"].get<bool>()};
}

}  // namespace qv
