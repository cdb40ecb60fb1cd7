// The server operations of the remote client: hello, state, commands and settings uploads.
#include <algorithm>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/PairingStore.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteClientAnswers.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/MainQueue.h"

namespace qv {

namespace {

// Percent-encodes every byte outside the unreserved characters and `keep`.
std::string percentEncodedExcept(const std::string& text, std::string_view keep) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || keep.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A refusal that no repetition can change: the server says the key or value is not acceptable.
bool uploadRefusedForGood(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteClient::RemoteError& e) {
        return e.kind == RemoteClient::RemoteError::Case::http && (e.status == 400 || e.status == 403 || e.status == 404);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string RemoteClient::statePath(const std::map<std::string, std::string>& known) {
    std::vector<std::string> items;
    for (const auto& [name, hash] : known) items.push_back(name + ":" + hash);
    std::sort(items.begin(), items.end());
    std::string list;
    for (const auto& item : items) list += (list.empty() ? "" : ",") + item;
    return "/api/v2/state?parts=" + percentEncodedExcept(list, "!$&'()*+,;=:@/?");
}

std::string RemoteClient::configPath(const std::string& key) {
    return "/api/v2/config/" + percentEncodedExcept(key, "!$&'()*+,;=:@/");
}

void RemoteClient::hello(Done done) {
    sendRecovering("GET", "/api/v2/hello", std::nullopt, std::nullopt, [this, done](std::optional<std::string> body, std::exception_ptr error) {
        if (error) {
            done(error);
            return;
        }
        const auto json = RemoteClientAnswers::json(*body);
        if (!json) {
            done(std::make_exception_ptr(std::runtime_error("Die Antwort des Servers ist kein gültiges JSON.")));
            return;
        }
        if (json->is_object()) {
            serverInfo = RemoteClientAnswers::helloTexts(*json);
            const auto name = serverInfo.find("name");
            if (verified_ && verified_->address == account() && name != serverInfo.end()) {
                PairingStore::note(PairingStore::Kind::server, verified_->device, name->second, verified_->address);
                binding = Binding{verified_->device, name->second};
            }
        }
        lastHello = clock().now();
        publish();
        done(nullptr);
    });
}

void RemoteClient::state(const std::map<std::string, std::string>& known,
                         std::function<void(std::vector<RemoteFrames::Part>, std::exception_ptr)> done) {
    sendRecovering("GET", statePath(known), std::nullopt, std::nullopt, [this, done](std::optional<std::string> body, std::exception_ptr error) {
        if (error) {
            stateFailed(error, clock().now());
            done({}, error);
            return;
        }
        stateFailures_ = 0;
        lastStateOK_ = clock().now();
        connected = true;
        lastSync = clock().now();
        publish();
        std::vector<RemoteFrames::Part> parts;
        try {
            parts = RemoteFrames::decode(*body);
        } catch (...) {
            done({}, std::current_exception());
            return;
        }
        clearLastError(ErrorSource::sync);
        done(std::move(parts), nullptr);
    });
}

void RemoteClient::stateFailed(std::exception_ptr error, Clock::WallTime now) {
    if (!isTransport(error)) return;
    ++stateFailures_;
    if (stateFailures_ <= 2 && lastStateOK_ && now - *lastStateOK_ < std::chrono::seconds(5)) return;
    if (connected) {
        connected = false;
        publish();
    }
}

void RemoteClient::action(const std::string& name, const std::string& payload, Reply reply) {
    actionWhenUploadsDone(name, payload, std::move(reply), clock().monotonicNow());
}

void RemoteClient::actionWhenUploadsDone(std::string name, std::string payload, Reply reply,
                                         Clock::MonotonicTime started) {
    const bool uploading = !putsInFlight_.empty() || !putsWaiting_.empty();
    if (uploading && clock().monotonicNow() - started < fromSeconds(actionWaitLimit)) {
        mainQueue().postAfter(fromSeconds(actionWaitStep), [this, name, payload, reply, started] {
            actionWhenUploadsDone(name, payload, reply, started);
        });
        return;
    }
    // A command never overtakes a setting the server has not answered yet: a restart sent now would
    // restart the server with its old configuration. A slow or retried upload makes the command fail
    // visibly instead, and the user can give it again once the setting has arrived.
    if (uploading) {
        reply(std::nullopt, std::make_exception_ptr(std::runtime_error(
                                "Nicht gesendet: Einstellungen sind noch nicht beim Server angekommen")));
        return;
    }
    sendRecovering("POST", "/api/v2/action/" + name, payload, std::string("application/json"),
                   [this, reply](std::optional<std::string> body, std::exception_ptr error) {
                       if (!error) {
                           clearLastError(ErrorSource::action);
                           RemoteSync::refreshSoon();
                       }
                       reply(std::move(body), error);
                   });
}

void RemoteClient::putConfig(const std::string& key, const std::optional<nlohmann::json>& value) {
    // A removal says so with an explicit null, which only JSON can carry; the server never reads a
    // missing value as "remove".
    const auto bytes = value ? PropertyListJSON::binary(nlohmann::json{{"value", *value}})
                             : std::optional<std::string>(R"({"value":null})");
    if (!bytes) {
        setLastError("Einstellung „" + key + "“ lässt sich nicht übertragen", ErrorSource::settings);
        return;
    }
    putsWaiting_[key] = *bytes;
    if (!putsInFlight_.count(key)) uploadNext(key);
}

void RemoteClient::uploadNext(const std::string& key) {
    const auto waiting = putsWaiting_.find(key);
    if (waiting == putsWaiting_.end()) {
        putsInFlight_.erase(key);
        return;
    }
    const std::string bytes = waiting->second;
    putsWaiting_.erase(waiting);
    putsInFlight_.insert(key);
    mainQueue().post([this, key, bytes] {
        const bool removal = !bytes.empty() && bytes.front() == '{';  // a binary plist starts with "bplist"
        sendRecovering("PUT", configPath(key), bytes, std::string(removal ? "application/json" : "application/x-plist"),
                       [this, key, bytes](std::optional<std::string>, std::exception_ptr error) {
                           if (!error) {
                               clearLastError(ErrorSource::settings);
                               RemoteSync::refreshSoon();
                               uploadNext(key);
                               return;
                           }
                           setLastError("Einstellung nicht gespeichert (" + key + "): " + errorText(error),
                                        ErrorSource::settings);
                           if (uploadRefusedForGood(error)) {
                               uploadNext(key);
                               return;
                           }
                           // A value that did not arrive is sent again unless a newer one replaced it;
                           // the key stays in flight meanwhile so that commands keep waiting behind it.
                           putsWaiting_.try_emplace(key, bytes);
                           mainQueue().postAfter(fromSeconds(uploadRetryDelay), [this, key] { uploadNext(key); });
                       });
    });
}

}  // namespace qv
