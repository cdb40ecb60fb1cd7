#include "Quorvantis/push/WebPushSender.h"

#include "NetCore/webpush/WebPushCrypto.h"
#include "NetCore/webpush/WebPushURL.h"
#include "core/foundation/UTF8Text.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string_view>

namespace qv::WebPushSender {
namespace {

std::atomic<bool> gPushLoopbackHTTP{false};

std::size_t pushCollectAnswer(char* data, std::size_t size, std::size_t count, void* target) {
    auto* answer = static_cast<std::string*>(target);
    const std::size_t bytes = size * count;
    // The first 200 bytes are all anyone reads of a refusal.
    if (answer->size() < 4096) answer->append(data, std::min(bytes, 4096 - answer->size()));
    return bytes;
}

// The start of the service's answer as UTF-8, every ill-formed sequence replaced (also overlong
// forms, surrogates and code points beyond U+10FFFF), so the text can go into JSON.
std::string pushAnswerStart(const std::string& body) { return repairedUTF8(std::string_view(body).substr(0, 200)); }

}  // namespace

void setLoopbackHTTPAllowed(bool allowed) { gPushLoopbackHTTP = allowed; }
bool loopbackHTTPAllowed() { return gPushLoopbackHTTP; }

Result send(const std::string& payload, const WebPushSubscription& subscription, const P256Key& key,
            const std::string& subject) {
    // The address that is checked is the address that is contacted: both come from one parse.
    const auto url = WebPushURL::parse(subscription.endpoint);
    if (!url) return Gone{};
    const auto p256dh = WebPushCrypto::fromBase64url(subscription.p256dh);
    const auto auth = WebPushCrypto::fromBase64url(subscription.auth);
    if (!p256dh || !auth) return Gone{};
    // Browsers hand out https endpoints only; any other one can never be used and goes like an expired one.
    if (!url->deliverable(loopbackHTTPAllowed())) return Gone{};
    if (payload.size() > maxPayload) return Failed{"Nachricht zu groß für Web Push"};

    WebPushCrypto::Bytes body;
    std::string authorization;
    try {
        body = WebPushCrypto::encrypt(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()),
                                      *p256dh, *auth, P256Key::generate());
        authorization = WebPushCrypto::vapidAuthorization(url->full, key, subject);
    } catch (const std::exception& error) {
        return Failed{error.what()};
    }

    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Failed{"HTTP-Client nicht verfügbar"};
    curl_slist* headers = nullptr;
    for (const std::string& line : {std::string("Content-Encoding: aes128gcm"),
                                   std::string("Content-Type: application/octet-stream"), std::string("TTL: 86400"),
                                   std::string("Urgency: high"), "Authorization: " + authorization, std::string("Expect:")})
        headers = curl_slist_append(headers, line.c_str());
    std::string answer;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url->full.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, loopbackHTTPAllowed() ? "https,http" : "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, pushCollectAnswer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl.get());
    curl_slist_free_all(headers);
    if (code != CURLE_OK) return Failed{*errorText ? errorText : curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return judge(status, answer);
}

Result judge(long status, const std::string& answer) {
    if (status >= 200 && status <= 299) return Ok{};
    if (status == 404 || status == 410) return Gone{};
    return Failed{"HTTP " + std::to_string(status) + " " + pushAnswerStart(answer)};
}

}  // namespace qv::WebPushSender
