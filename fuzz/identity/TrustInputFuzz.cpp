// What reaches the trust code from outside: signed-request headers (checked by the request guard),
// identity proofs, update release records and installation orders.

#include "core/identity/Ed25519.h"
#include "core/identity/QVIdentity.h"
#include "core/identity/QVRequestGuard.h"
#include "core/identity/QVUpdate.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

namespace {

std::string headerText(const QVSignedRequest::Headers& headers) {
    std::string text;
    for (const auto& [name, value] : headers) text += name + ": " + value + "\n";
    return text;
}

}  // namespace

std::vector<Bytes> seeds() {
    const auto key = Ed25519::newPrivateKey();
    auto headers = *QVSignedRequest::headers("POST", "/api/v2/action", {}, "token", key, clock().now());
    headers["authorization"] = "Bearer token";
    QVUpdate::Release release;
    release.available = true;
    release.version = "1.4.2";
    release.build = 1234;
    release.channel = "beta";
    release.signatureVersion = 2;
    release.devices = std::vector<std::string>{std::string(32, 'a')};
    const auto job = QVUpdate::Job::from(release, "server", "arm64", "1.4.2", 1234, std::string(64, 'a'), "sig");
    return {bytes(headerText(headers)), bytes(release.json().dump()), bytes(job.json().dump()),
            bytes(QVIdentity::answer(QVIdentity::newChallenge(), key, "server")->json().dump())};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    QVSignedRequest::Headers headers;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        if (auto colon = line.find(": "); colon != std::string::npos) headers[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 1;
    }
    static QVRequestGuard guard(64);
    const auto reason = guard.check({"POST", "/api/v2/action", headers, {}, "fuzz"});
    require(!reason || QVRequestGuard::reasonFromRawValue(QVRequestGuard::rawValue(*reason)) == reason, "Anfrage-Prüfung: Grund");
    if (auto hex = bytesFromHex(input)) require(hexText(*hex).size() == input.size(), "Hex: Länge");

    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return QVUpdate::Release::fromJSON(j); },
        [](const QVUpdate::Release& r) { return r.json(); }, "Update-Angebot: Hin- und Rückweg");
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return QVUpdate::Job::fromJSON(j); },
        [](const QVUpdate::Job& j) { return j.json(); }, "Update-Auftrag: Hin- und Rückweg");
    if (auto proof = QVIdentity::Proof::fromJSON(*json)) {
        require(QVIdentity::Proof::fromJSON(proof->json()).has_value(), "Identitätsnachweis: Hin- und Rückweg");
        QVIdentity::verify(*proof, std::string(64, 'a'), std::nullopt);
    }
    return 0;
}
