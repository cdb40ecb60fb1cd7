// One read-only GET through the reader's shared HTTP session (libcurl).
#include "NetCore/luminex/Luminex.h"

#include "core/net/CurlBody.h"
#include "core/net/CurlFailureText.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <condition_variable>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qv {

namespace {

// The session: created once, for the whole process. It admits at most two requests to one node
// at a time; further ones wait for a free place (each request is bounded by its own time-out).
class Session {
public:
    static Session& shared() {
        static Session* session = new Session();  // never destroyed: requests may run at exit
        return *session;
    }

    class Place {
    public:
        Place(Session& session, std::string host) : session_(session), host_(std::move(host)) {
            std::unique_lock lock(session_.mutex_);
            session_.freed_.wait(lock, [&] { return session_.inUse_[host_] < maxPerHost; });
            ++session_.inUse_[host_];
        }
        ~Place() {
            {
                std::lock_guard lock(session_.mutex_);
                if (--session_.inUse_[host_] == 0) session_.inUse_.erase(host_);
            }
            session_.freed_.notify_all();
        }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        Session& session_;
        std::string host_;
    };

    static constexpr int maxPerHost = 2;

private:
    Session() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    std::mutex mutex_;
    std::condition_variable freed_;
    std::map<std::string, int> inUse_;
};

long millis(double seconds) {
    if (!(seconds > 0)) return 1;
    return static_cast<long>(std::min(std::ceil(seconds * 1000.0), 3600.0 * 1000));
}

std::string transportText(CURLcode code, const char* detail) {
    if (auto text = curlFailureText(code)) return *text;
    return detail && *detail ? std::string(detail) : std::string(curl_easy_strerror(code));
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() {
        if (handle) curl_easy_cleanup(handle);
    }
};

}  // namespace

nlohmann::json Luminex::parseBody(std::string_view body) {
    // The parser keeps its own stack, but what it builds is walked recursively later on: refuse
    // deep nesting before parsing. Brackets inside strings do not count.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxNesting) throw ParseError("JSON-Antwort zu tief verschachtelt");
        } else if (c == ']' || c == '}') --depth;
    }
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(body.begin(), body.end());
    } catch (const nlohmann::json::exception& e) {
        throw ParseError(e.what());
    }
    if (!value.is_object() && !value.is_array()) throw ParseError("JSON-Antwort ist weder Objekt noch Liste");
    return value;
}

nlohmann::json Luminex::get(std::string_view address, std::string_view path, double timeout) {
    if (!isReadOnlyPath(path))
        throw std::logic_error("Luminex: nur lesende Pfade erlaubt, nicht " + std::string(path));
    if (!isDeviceAddress(address)) throw ReadError::notLuminex();

    std::string host(address);
    unsigned char v6[16];
    if (::inet_pton(AF_INET6, host.c_str(), v6) == 1) host = "[" + host + "]";
    const std::string url = "http://" + host + "/api/" + std::string(path);

    Session& session = Session::shared();
    Session::Place place(session, host);
    EasyHandle easy;  // a fresh handle: nothing of an earlier answer is kept
    if (!easy.handle) throw ReadError::unreachable(curl_easy_strerror(CURLE_FAILED_INIT));

    CurlBody body(maxBody);
    char detail[CURL_ERROR_SIZE] = {};
    CURL* h = easy.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // nodes are on the local show network
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, millis(timeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(timeout));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    body.collectFrom(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(h);
    if ((code == CURLE_WRITE_ERROR && body.tooLarge) || code == CURLE_FILESIZE_EXCEEDED)
        throw ReadError::unreachable("Antwort des Geräts zu groß");
    if (code != CURLE_OK) throw ReadError::unreachable(transportText(code, detail));

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) throw ReadError::http(status);
    return parseBody(body.text);
}

}  // namespace qv
