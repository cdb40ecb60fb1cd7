// What the client reads from its server's answers: a refusal's code, clock state and text, the
// hello's texts, the pairing answer (token and identity proof), the clock challenge and the
// identity proof. Whatever the body, no reader fails; what a reader takes is what a server that
// sent it back would give again.

#include "FuzzSupport.h"
#include "Quorvantis/remote/RemoteClientAnswers.h"
#include "core/identity/Ed25519.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const auto key = Ed25519::newPrivateKey();
    const auto proof = QVIdentity::answer(QVIdentity::newChallenge(), key, "server")->json();
    return {bytes(R"({"code":"time","synchronized":false,"error":"Uhrzeit abweichend"})"),
            bytes(R"({"code":"signature","error":"Signatur ungültig"})"),
            bytes(nlohmann::json{{"token", std::string(64, 'a')}, {"identity", proof}}.dump()),
            bytes(R"({"name":"Pi Bühne","version":"1.3.0","build":205,"api":"2"})"),
            bytes(R"({"challenge":"0123456789abcdef0123456789abcdef"})"), bytes(proof.dump()), bytes("[1,2"),
            bytes(R"({"token":"ü")" + std::string(62, 'b') + "\"}")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = qv::fuzz::text({data, size});
    const auto refusal = RemoteClientAnswers::refusal(body);
    nlohmann::json again = nlohmann::json::object();
    if (refusal.code) again["code"] = *refusal.code;
    if (refusal.synchronized) again["synchronized"] = *refusal.synchronized;
    if (refusal.error) again["error"] = *refusal.error;
    require(RemoteClientAnswers::refusal(again.dump()) == refusal, "Server-Antwort: Ablehnung hin und zurück");

    if (const auto challenge = RemoteClientAnswers::clockChallenge(body))
        require(challenge->size() == 32, "Server-Antwort: Uhr-Challenge mit 32 Zeichen");
    if (const auto proof = RemoteClientAnswers::identity(body)) {
        // The proof writes "product" always ("" for none), so a missing one reads back as "".
        auto expected = *proof;
        expected.product = proof->product.value_or("");
        require(RemoteClientAnswers::identity(proof->json().dump()) == expected, "Server-Antwort: Kennung hin und zurück");
        QVIdentity::verify(*proof, std::string(64, 'a'), std::nullopt);
    }
    const auto json = RemoteClientAnswers::json(body);
    if (!json) return 0;
    const auto texts = RemoteClientAnswers::helloTexts(*json);
    require(texts.empty() || json->is_object(), "Server-Antwort: Begrüßung nur aus einem Objekt");
    for (const auto& [key, value] : texts) require(json->at(key) == value, "Server-Antwort: Begrüßung");
    if (const auto pairing = RemoteClientAnswers::pairing(*json)) {
        require(pairing->token.size() == 64, "Server-Antwort: Token mit 64 Zeichen");
        if (pairing->identity) QVIdentity::Proof::fromJSON(*pairing->identity);
    }
    return 0;
}
