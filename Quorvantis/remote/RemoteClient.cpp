#include "Quorvantis/remote/RemoteClient.h"

#include <curl/curl.h>
#include <mutex>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteClientAnswers.h"
#include "core/identity/DeviceKey.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

// The clock refusal with "synchronized" true, or without a clock recovery.
const char* const clientClockText =
    "Die Uhrzeit von Rechner und Server passt nicht zusammen – der Server ist per Zeitserver synchronisiert bzw. hat "
    "die Zeit nicht übernommen, dann geht wohl die Uhr dieses Rechners falsch (Systemeinstellungen → Allgemein → "
    "Datum & Uhrzeit). Uhrzeit von Rechner und Server prüfen.";

struct HttpExchange {
    std::string url, method;
    std::optional<std::string> body;
    std::vector<std::string> headers;
    std::string userAgent;
    // result
    long status = 0;
    std::string answer;
    CURLcode code = CURLE_OK;
    std::string failure;
};

size_t collectAnswerBytes(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void performExchange(HttpExchange& exchange) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        exchange.code = CURLE_FAILED_INIT;
        exchange.failure = "Keine Verbindung möglich";
        return;
    }
    curl_slist* list = nullptr;
    for (const auto& header : exchange.headers) list = curl_slist_append(list, header.c_str());
    list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, exchange.url.c_str());
    // The signature covers the path exactly as written: libcurl must not squash "/../" or "//".
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    if (exchange.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (exchange.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    if (exchange.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, exchange.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body->size()));
    } else if (exchange.method != "GET" && exchange.method != "HEAD") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, exchange.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // The longest wait for data: less than one byte per second for 10 s ends the request.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectAnswerBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange.answer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    exchange.code = curl_easy_perform(curl);
    if (exchange.code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.status);
    } else {
        exchange.failure = errorBuffer[0] ? errorBuffer : curl_easy_strerror(exchange.code);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
}

std::string lowerAscii(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// ---- errors ----

RemoteClient::RemoteError RemoteClient::RemoteError::http(int status, const std::string& text) {
    return RemoteError(Case::http, status, text.empty() ? "Server antwortet mit " + std::to_string(status) : text);
}

RemoteClient::RemoteError RemoteClient::RemoteError::clock(Headers signedHeaders) {
    RemoteError error(Case::clock, 403, QVSignedRequest::deniedText("time").value_or(clientClockText));
    error.signedHeaders = std::move(signedHeaders);
    return error;
}

RemoteClient::RemoteError RemoteClient::RemoteError::noServer() {
    return RemoteError(Case::noServer, 0, "Keine Server-Adresse eingetragen");
}

RemoteClient::RemoteError RemoteClient::RemoteError::notPaired() {
    return RemoteError(Case::notPaired, 0, "Dieser Rechner ist noch nicht mit dem Server gekoppelt");
}

RemoteClient::RemoteError RemoteClient::RemoteError::unsignable() {
    return RemoteError(Case::http, 0, "Anfrage lässt sich nicht signieren – der Geräteschlüssel dieses Rechners fehlt");
}

std::string RemoteClient::errorText(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

bool RemoteClient::isTransport(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& e) {
        return !e.cancelled;
    } catch (...) {
        return false;
    }
}

// ---- shared object and published state ----

RemoteClient& RemoteClient::shared() {
    static RemoteClient* client = new RemoteClient();  // lives for the whole process
    return *client;
}

void RemoteClient::publish() {
    if (changed) changed();
}

void RemoteClient::setLastError(std::optional<std::string> text, std::optional<ErrorSource> source) {
    lastError = std::move(text);
    lastErrorSource = lastError ? source : std::nullopt;
    publish();
}

void RemoteClient::clearLastError(ErrorSource source) {
    if (lastErrorSource == source) setLastError(std::nullopt, std::nullopt);
}

std::string RemoteClient::account() {
    const auto url = ClientMode::serverURL();
    if (!url) return {};
    auto rest = url->substr(url->find("://") + 3);
    if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    std::string host = rest, port = "0";
    if (!rest.empty() && rest[0] == '[') {
        const auto close = rest.find(']');
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    return lowerAscii(host) + ":" + port;
}

// ---- transport ----

void RemoteClient::send(const std::string& method, const std::string& path, const std::optional<std::string>& body,
                        const std::optional<std::string>& contentType, const Flags& flags, Reply reply) {
    const auto base = ClientMode::serverURL();
    if (!base || path.empty() || path[0] != '/') {
        reply(std::nullopt, std::make_exception_ptr(RemoteError::noServer()));
        return;
    }
    auto exchange = std::make_shared<HttpExchange>();
    exchange->url = *base + path;
    exchange->method = method;
    exchange->body = body;
    exchange->userAgent = userAgent;
    if (contentType) exchange->headers.push_back("Content-Type: " + *contentType);
    // Notices are a desktop feature of an installed application; this build has no notice feed on
    // the client yet, so the header is never sent.
    const std::string address = account();

    auto transfer = [this, exchange, method, path, body, contentType, flags, reply,
                     address](const std::optional<std::string>& token) {
        Headers signature;
        if (token) exchange->headers.push_back("Authorization: Bearer " + *token);
        if (method != "GET" && flags.sign) {
            if (flags.presigned) {
                signature = *flags.presigned;
            } else {
                if (DeviceKey::trouble()) {
                    reply(std::nullopt, std::make_exception_ptr(RemoteError::unsignable()));
                    return;
                }
                const std::string payload = body.value_or(std::string{});
                const auto made = QVSignedRequest::headers(
                    method, path, std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()),
                    token, DeviceKey::privateKey(), clock().now(), flags.nonce);
                if (!made) {
                    reply(std::nullopt, std::make_exception_ptr(RemoteError::unsignable()));
                    return;
                }
                signature = *made;
            }
            for (const auto& [name, value] : signature) exchange->headers.push_back(name + ": " + value);
        }
        runInBackground([exchange] { performExchange(*exchange); },
                        [this, exchange, method, path, body, contentType, flags, reply, address, signature] {
                            if (exchange->code != CURLE_OK) {
                                forgetVerification(address);
                                const bool timedOut = exchange->code == CURLE_OPERATION_TIMEDOUT;
                                const bool cancelled = exchange->code == CURLE_ABORTED_BY_CALLBACK;
                                if (flags.again && method == "GET" && !timedOut && !cancelled) {
                                    Flags once = flags;
                                    once.again = false;
                                    send(method, path, body, contentType, once, reply);
                                    return;
                                }
                                reply(std::nullopt, std::make_exception_ptr(TransportError(
                                                        "Server nicht erreichbar (" + exchange->failure + ")",
                                                        timedOut, cancelled)));
                                return;
                            }
                            const int status = static_cast<int>(exchange->status);
                            if (status >= 200 && status <= 299) {
                                if (flags.auth) commitMigration(address);
                                reply(std::move(exchange->answer), nullptr);
                                return;
                            }
                            const auto refusal = RemoteClientAnswers::refusal(exchange->answer);
                            std::string text;
                            if (status == 403 && refusal.code == "time") {
                                if (flags.retry && refusal.synchronized == false) {
                                    reply(std::nullopt, std::make_exception_ptr(RemoteError::clock(signature)));
                                    return;
                                }
                                if (refusal.synchronized == true || !flags.retry) {
                                    reply(std::nullopt, std::make_exception_ptr(RemoteError::http(403, clientClockText)));
                                    return;
                                }
                            }
                            std::optional<std::string> denied;
                            if (refusal.code) denied = QVSignedRequest::deniedText(*refusal.code);
                            if (denied) {
                                text = *denied;
                            } else if (refusal.error) {
                                text = *refusal.error;
                            }
                            if (status == 401) {
                                connected = false;
                                forgetVerification(address);
                                publish();
                            }
                            reply(std::nullopt, std::make_exception_ptr(RemoteError::http(status, text)));
                        });
    };

    if (!flags.auth) {
        transfer(std::nullopt);
        return;
    }
    bearer([transfer, reply](std::optional<std::string> token, std::exception_ptr error) {
        if (error || !token) {
            reply(std::nullopt, error ? error : std::make_exception_ptr(RemoteError::notPaired()));
            return;
        }
        transfer(token);
    });
}

void RemoteClient::sendRecovering(const std::string& method, const std::string& path,
                                  const std::optional<std::string>& body, const std::optional<std::string>& contentType,
                                  Reply reply) {
    send(method, path, body, contentType, Flags{}, [this, method, path, body, contentType, reply](std::optional<std::string> answer, std::exception_ptr error) {
        RemoteError* clockRefusal = nullptr;
        std::optional<RemoteError> held;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const RemoteError& e) {
                if (e.kind == RemoteError::Case::clock) {
                    held = e;
                    clockRefusal = &*held;
                }
            } catch (...) {
            }
        }
        if (!clockRefusal) {
            reply(std::move(answer), error);
            return;
        }
        const Headers refused = clockRefusal->signedHeaders;
        clockChallenge([this, method, path, body, contentType, reply, refused](std::optional<std::string> challenge, std::exception_ptr failure) {
            if (failure) {
                reply(std::nullopt, failure);
                return;
            }
            Flags timeStep;
            timeStep.nonce = challenge;
            timeStep.retry = false;
            send("POST", "/api/v2/time", std::string("{}"), std::string("application/json"), timeStep,
                 [this, method, path, body, contentType, reply, refused](std::optional<std::string>, std::exception_ptr timeFailure) {
                     if (timeFailure) {
                         reply(std::nullopt, timeFailure);
                         return;
                     }
                     Flags repeat;
                     repeat.retry = false;
                     repeat.presigned = refused;
                     send(method, path, body, contentType, repeat, reply);
                 });
        });
    });
}

}  // namespace qv
