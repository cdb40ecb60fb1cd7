#include "NetCore/webpush/WebPushURL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace qv {
namespace {

std::optional<std::string> pushURLPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

std::optional<WebPushURL> WebPushURL::parse(const std::string& text) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<WebPushURL> out;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        auto scheme = pushURLPart(url, CURLUPART_SCHEME);
        auto host = pushURLPart(url, CURLUPART_HOST);
        auto full = pushURLPart(url, CURLUPART_URL);
        if (scheme && host && full && !host->empty()) {
            std::transform(scheme->begin(), scheme->end(), scheme->begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out = WebPushURL{*scheme, *host, pushURLPart(url, CURLUPART_PORT), *full};
        }
    }
    curl_url_cleanup(url);
    return out;
}

bool WebPushURL::deliverable(bool allowLoopbackHTTP) const {
    if (scheme == "https") return true;
    if (scheme != "http" || !allowLoopbackHTTP) return false;
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

}  // namespace qv
