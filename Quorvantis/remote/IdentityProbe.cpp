#include "Quorvantis/remote/IdentityProbe.h"

#include <curl/curl.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/net/CurlBody.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

struct ProbeCurlFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// A proof is a few hundred bytes; anything much larger is not one.
constexpr std::size_t probeBodyLimit = 16 * 1024;

}  // namespace

std::optional<QVIdentity::Proof> IdentityProbe::probeNow(const std::string& host, int port, double timeout) {
    if (host.empty() || port <= 0 || port > 65535) return std::nullopt;
    std::unique_ptr<CURL, ProbeCurlFree> easy(curl_easy_init());
    if (!easy) return std::nullopt;
    const std::string challenge = QVIdentity::newChallenge();
    const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string url =
        "http://" + hostPart + ":" + std::to_string(port) + QVIdentity::path + "?challenge=" + challenge;
    CurlBody body(probeBodyLimit);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    body.collectFrom(easy.get());
    if (curl_easy_perform(easy.get()) != CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return std::nullopt;
    const auto json = nlohmann::json::parse(body.text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    auto proof = QVIdentity::Proof::fromJSON(json);
    if (!proof || !QVIdentity::verify(*proof, challenge, std::nullopt)) return std::nullopt;
    return proof;
}

void IdentityProbe::probe(const std::string& host, int port, double timeout, Answer answer) {
    runInBackground([host, port, timeout] { return probeNow(host, port, timeout); },
                    [answer = std::move(answer)](std::optional<QVIdentity::Proof> proof) { answer(std::move(proof)); });
}

}  // namespace qv
