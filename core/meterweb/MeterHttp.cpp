#include "core/meterweb/MeterHttp.h"

#include "core/foundation/UTF8Text.h"

#include "core/meterweb/Cancellation.h"
#include "core/modbus/ModbusError.h"
#include "core/net/CurlBody.h"
#include "core/net/CurlFailureText.h"

#include <algorithm>
#include <cmath>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One kept connection per meter host: its handle and the lock that lets one request use it.
struct HostSlot {
    std::mutex mutex;
    CURL* easy = nullptr;
};

std::shared_ptr<HostSlot> slotFor(const std::string& key) {
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<HostSlot>> slots;
    std::lock_guard lock(registryMutex);
    auto& slot = slots[key];
    if (!slot) slot = std::make_shared<HostSlot>();
    return slot;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const CancellationToken*>(user);
    return cancel && cancel->isCancelled() ? 1 : 0;
}

// A time-out never gets here: it has a failure of its own.
std::string transportText(CURLcode code) { return curlFailureText(code).value_or(curl_easy_strerror(code)); }

long millis(double seconds) {
    if (!(seconds > 0)) return 1;
    return static_cast<long>(std::min(std::ceil(seconds * 1000.0), 86400.0 * 1000));
}

}  // namespace

std::string MeterHttp::urlHost(const std::string& host) {
    if (host.empty()) return {};
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    const std::string candidate = ipv6 ? "[" + host + "]" : host;
    initCurlOnce();
    CURLU* url = curl_url();
    if (!url) return {};
    const CURLUcode result = curl_url_set(url, CURLUPART_HOST, candidate.c_str(), 0);
    curl_url_cleanup(url);
    return result == CURLUE_OK ? candidate : std::string();
}

std::string MeterHttp::encodeSegment(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string MeterHttp::validUTF8(const std::string& bytes) { return repairedUTF8(bytes); }

MeterHttp::Response MeterHttp::get(const std::string& host, std::uint16_t port, const std::string& encodedPath,
                                   const std::string& textPath, double timeout, const CancellationToken* cancel) {
    const std::string hostPart = urlHost(host);
    if (hostPart.empty()) throw ModbusError::invalidResponse("Ungültige Adresse " + host);
    if (cancel && cancel->isCancelled()) throw CancellationError();
    const std::string url = "http://" + hostPart + ":" + std::to_string(port) + encodedPath;

    initCurlOnce();
    const auto slot = slotFor(hostPart + ":" + std::to_string(port));
    std::lock_guard lock(slot->mutex);
    if (!slot->easy) slot->easy = curl_easy_init();
    CURL* easy = slot->easy;
    if (!easy) throw ModbusError::connect(curl_easy_strerror(CURLE_FAILED_INIT));
    curl_easy_reset(easy);  // keeps the live connection

    CurlBody body(maxBody);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quorvantis");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(timeout));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(timeout));
    body.collectFrom(easy);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, cancel);

    const CURLcode code = curl_easy_perform(easy);
    if (code == CURLE_ABORTED_BY_CALLBACK) throw CancellationError();
    if (code == CURLE_OPERATION_TIMEDOUT) throw ModbusError::timeout();
    if (code == CURLE_WRITE_ERROR && body.tooLarge) throw ModbusError::connect("Antwort zu groß");
    if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL)
        throw ModbusError::invalidResponse("HTTP 0 für " + textPath);
    if (code != CURLE_OK) throw ModbusError::connect(transportText(code));

    Response response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = validUTF8(body.text);
    return response;
}

}  // namespace qv
