// Pairing through a checked link: the identity probe first, then the code to a server through the
// client pairing or to a bridge through the bridge administration.
#include "Quorvantis/remote/PairLinkData.h"

#include "Quorvantis/bridges/BridgeAdmin.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/TokenStore.h"
#include "core/identity/QVPairLink.h"
#include "platform/UserDefaults.h"
#include "platform/WorkerPool.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace qv {
namespace {

size_t pairProbeCollect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    if (body->size() > 64 * 1024) return 0;  // no proof is this long: stop reading
    body->append(data, size * count);
    return size * count;
}

// The body of a 200 answer, or none.
std::optional<std::string> pairProbeGet(const std::string& url, double timeout) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::nullopt;
    std::string body;
    const long milliseconds = std::max(1L, static_cast<long>(timeout * 1000));
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, milliseconds);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, pairProbeCollect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl.get()) != CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return std::nullopt;
    return body;
}

std::string pairKindWord(PairingStore::Kind kind) { return kind == PairingStore::Kind::bridge ? "Bridge" : "Server"; }

void pairBridge(const PairLinkData::Link& link, const PairLinkData::PairDone& done) {
    const std::string address = link.port == PairLinkData::bridgePort ? link.host : link.host + ":" + std::to_string(link.port);
    BridgeAdmin::shared().pair(address, link.code, [link, address, done] {
        auto& admin = BridgeAdmin::shared();
        const auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return text;
        };
        const auto found = std::find_if(admin.bridges.begin(), admin.bridges.end(),
                                        [&](const BridgeAdmin::Bridge& b) { return lower(b.host) == lower(address); });
        if (found == admin.bridges.end())
            return done(admin.message.value_or("Kopplung mit der Bridge fehlgeschlagen"), true);
        if (found->device == link.id) return done("Bridge gekoppelt (Kennung " + QVPairLink::kennung(link.id) + ")", false);
        const BridgeAdmin::Bridge other = *found;
        admin.unpair(other, [done] { done("Kopplung mit einer anderen Bridge – verworfen", true); });
    });
}

void pairServer(const PairLinkData::Link& link, const std::string& name, const PairLinkData::PairDone& done) {
    const std::string address = link.host + ":" + std::to_string(link.port);
    const auto url = ClientMode::normalize(address);
    if (!url) return done("Adresse ungültig", true);
    const auto previous = ClientMode::overrideURL();
    ClientMode::setOverrideURL(*url);
    const bool hadDevice = PairingStore::read(PairingStore::Kind::server, link.id).has_value();
    const bool hadLegacy = TokenStore::read(RemoteClient::account()).has_value();
    auto& client = RemoteClient::shared();
    client.pair(link.code, name, [link, address, previous, hadDevice, hadLegacy, done](std::exception_ptr error) {
        auto& client = RemoteClient::shared();
        if (error) {
            client.discardNewPairing(link.id, hadDevice, hadLegacy);
            ClientMode::setOverrideURL(previous);
            return done(RemoteClient::errorText(error), true);
        }
        if (client.binding && client.binding->device == link.id) {
            ClientMode::setOverrideURL(previous);
            UserDefaults::standard().set("server.address", address);
            const auto server = client.serverInfo.find("name");
            const std::string serverName = server != client.serverInfo.end() ? server->second : "dem Server";
            return done("Gekoppelt mit " + serverName + " (Kennung " + QVPairLink::kennung(link.id) + ")", false);
        }
        client.discardNewPairing(link.id, hadDevice, hadLegacy);
        const bool other = client.binding.has_value();
        ClientMode::setOverrideURL(previous);
        done(other ? "Kopplung mit einem anderen Server – verworfen"
                   : "Server hat beim Koppeln keine Kennung bestätigt – verworfen",
             true);
    });
}

}  // namespace

std::string PairLinkData::probeURL(const std::string& host, int port, const std::string& challenge) {
    const std::string address = host.find(':') != std::string::npos && host.rfind('[', 0) != 0 ? "[" + host + "]" : host;
    return "http://" + address + ":" + std::to_string(port) + QVIdentity::path + "?challenge=" + challenge;
}

void PairLinkData::probe(const std::string& host, int port, double timeout, ProofDone done) {
    const std::string challenge = QVIdentity::newChallenge();
    const std::string url = probeURL(host, port, challenge);
    runInBackground(
        [url, challenge, timeout]() -> std::optional<QVIdentity::Proof> {
            const auto body = pairProbeGet(url, timeout);
            if (!body) return std::nullopt;
            auto json = nlohmann::json::parse(*body, nullptr, false);
            if (json.is_discarded()) json = nlohmann::json::object();
            auto proof = QVIdentity::Proof::fromJSON(json);
            if (!proof || !QVIdentity::verify(*proof, challenge, std::nullopt)) return std::nullopt;
            return proof;
        },
        [done](std::optional<QVIdentity::Proof> proof) { done(std::move(proof)); });
}

void PairLinkData::pair(const Link& link, const std::string& name, PairDone done) {
    probe(link.host, link.port, probeTimeout, [link, name, done](std::optional<QVIdentity::Proof> proof) {
        if (!proof)
            return done(pairKindWord(link.kind) + " unter " + link.host +
                            " antwortet nicht oder nennt keine Kennung (ältere Version?) – Code nicht gesendet",
                        true);
        if (proof->device != link.id)
            return done("Gerät meldet eine andere Kennung (" + QVPairLink::kennung(proof->device) + " statt " +
                            QVPairLink::kennung(link.id) + ") – nicht koppeln, Code nicht gesendet",
                        true);
        if (link.kind == PairingStore::Kind::bridge) return pairBridge(link, done);
        pairServer(link, name, done);
    });
}

}  // namespace qv
