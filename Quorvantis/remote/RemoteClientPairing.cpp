// Pairing with the server and the proof of its identity before any token leaves this machine.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PairingStore.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteClientAnswers.h"
#include "Quorvantis/remote/TokenStore.h"
#include "core/identity/QVIdentity.h"
#include "platform/MainQueue.h"

namespace qv {

namespace {

constexpr auto pairingServerKind = PairingStore::Kind::server;

std::string pairingNameOf(const std::string& device) {
    const auto index = PairingStore::index(pairingServerKind);
    const auto it = index.find(device);
    return it == index.end() ? std::string{} : it->second.name;
}

const char* const clockChallengeMissingText =
    "Der Server kann die Uhrzeit nicht abgleichen – zuerst den Server aktualisieren (ab 185).";

bool isClockRefusal(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteClient::RemoteError& e) {
        return e.kind == RemoteClient::RemoteError::Case::clock;
    } catch (...) {
        return false;
    }
}

std::optional<int> httpStatusOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteClient::RemoteError& e) {
        if (e.kind == RemoteClient::RemoteError::Case::http) return e.status;
    } catch (...) {
    }
    return std::nullopt;
}

// A code of exactly six ASCII digits: no other digits of Unicode, no signs or blanks.
bool validPairingCode(const std::string& code) {
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void RemoteClient::pair(const std::string& code, const std::string& name, Done done) {
    if (!validPairingCode(code)) {
        done(std::make_exception_ptr(RemoteError::http(400, "Der Kopplungscode besteht aus sechs Ziffern")));
        return;
    }
    const std::string challenge = QVIdentity::newChallenge();
    nlohmann::json request = {{"code", code}, {"name", name}, {"identityChallenge", challenge}};
    std::string body;
    try {
        body = request.dump();
    } catch (...) {
        done(std::current_exception());
        return;
    }
    auto stored = [this, challenge, done](std::optional<std::string> answer, std::exception_ptr error) {
        if (error) {
            done(error);
            return;
        }
        const auto json = RemoteClientAnswers::json(*answer);
        if (!json) {
            done(std::make_exception_ptr(std::runtime_error("Die Antwort des Servers ist kein gültiges JSON.")));
            return;
        }
        const auto pairing = RemoteClientAnswers::pairing(*json);
        if (!pairing) {
            done(std::make_exception_ptr(RemoteError::http(500, "Ungültige Antwort beim Koppeln")));
            return;
        }
        try {
            storePairing(pairing->token, pairing->identity, challenge);
        } catch (...) {
            done(std::current_exception());
            return;
        }
        setLastError(std::nullopt, std::nullopt);
        hello(done);
    };
    Flags flags;
    flags.auth = false;
    send("POST", "/api/v2/pair", body, std::string("application/json"), flags,
         [this, body, stored](std::optional<std::string> answer, std::exception_ptr error) {
             if (!error || !isClockRefusal(error)) {
                 stored(std::move(answer), error);
                 return;
             }
             clockChallenge([this, body, stored](std::optional<std::string> nonce, std::exception_ptr failure) {
                 if (failure) {
                     stored(std::nullopt, failure);
                     return;
                 }
                 Flags repeat;
                 repeat.auth = false;
                 repeat.retry = false;
                 repeat.nonce = nonce;
                 send("POST", "/api/v2/pair", body, std::string("application/json"), repeat, stored);
             });
         });
}

void RemoteClient::storePairing(const std::string& token, const std::optional<nlohmann::json>& identity,
                                const std::string& challenge) {
    const std::string address = account();
    migration_.reset();
    if (identity) {
        const auto proof = QVIdentity::Proof::fromJSON(*identity);
        if (!proof || !QVIdentity::verify(*proof, challenge, std::nullopt))
            throw IdentityError(IdentityBinding::Problem{IdentityBinding::Problem::Case::bad, pairingServerKind, {}}.text());
        PairingStore::write(pairingServerKind, proof->device, DevicePairing{token, proof->deviceKey}, std::nullopt, address);
        TokenStore::remove(address);
        verified_ = Verified{address, proof->device};
        legacyAddress_.reset();
        binding = Binding{proof->device, pairingNameOf(proof->device)};
        identityProblem.reset();
    } else {
        TokenStore::write(address, token);
        verified_.reset();
        legacyAddress_ = address;
        binding.reset();
    }
    publish();
}

void RemoteClient::discardNewPairing(const std::string& device, bool hadDevice, bool hadLegacy) {
    const std::string address = account();
    if (!hadDevice && PairingStore::read(pairingServerKind, device)) {
        PairingStore::forget(pairingServerKind, device);
        if (verified_ && verified_->device == device) {
            verified_.reset();
            binding.reset();
        }
    }
    if (!hadLegacy && TokenStore::read(address)) {
        TokenStore::remove(address);
        if (legacyAddress_ == address) legacyAddress_.reset();
    }
    publish();
}

void RemoteClient::unpair() {
    const std::string address = account();
    std::optional<std::string> device;
    if (verified_ && verified_->address == address) {
        device = verified_->device;
    } else if (binding) {
        device = binding->device;
    }
    if (device) PairingStore::forget(pairingServerKind, *device);
    TokenStore::remove(address);
    verified_.reset();
    legacyAddress_.reset();
    migration_.reset();
    binding.reset();
    connected = false;
    publish();
}

void RemoteClient::checkPairing(std::function<void()> done) {
    const std::string address = account();
    if (!verified_ || verified_->address != address) {
        binding.reset();
        identityProblem.reset();
        publish();
    }
    if (!ClientMode::serverURL() || (!TokenStore::read(address) && PairingStore::index(pairingServerKind).empty())) {
        if (done) done();
        return;
    }
    if (ClientMode::active()) {
        hello([done](std::exception_ptr) {
            if (done) done();
        });
    } else {
        bearer([done](std::optional<std::string>, std::exception_ptr) {
            if (done) done();
        });
    }
}

std::optional<std::string> RemoteClient::pairingID() const {
    const std::string address = account();
    std::optional<std::string> token;
    if (verified_ && verified_->address == address) {
        if (const auto pairing = PairingStore::read(pairingServerKind, verified_->device)) token = pairing->token;
    } else {
        token = TokenStore::read(address);
    }
    if (!token) return std::nullopt;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token->data()), token->size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 6; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void RemoteClient::bearer(std::function<void(std::optional<std::string>, std::exception_ptr)> done) {
    const std::string address = account();
    if (verified_ && verified_->address == address) {
        if (const auto pairing = PairingStore::read(pairingServerKind, verified_->device)) {
            done(pairing->token, nullptr);
            return;
        }
    }
    if (migration_ && migration_->address == address) {
        done(migration_->token, nullptr);
        return;
    }
    if (legacyAddress_ == address) {
        if (const auto token = TokenStore::read(address)) {
            done(token, nullptr);
            return;
        }
    }
    if (checking_ && checking_->first == address) {
        checking_->second.push_back(std::move(done));
        return;
    }
    checking_.emplace(address, std::vector<TokenWaiter>{std::move(done)});
    checkIdentity(address, [this, address](std::optional<std::string> token, std::exception_ptr error) {
        if (!checking_ || checking_->first != address) return;
        auto waiters = std::move(checking_->second);
        checking_.reset();
        for (auto& waiter : waiters) waiter(token, error);
    });
}

void RemoteClient::checkIdentity(const std::string& address, TokenWaiter done) {
    if (!TokenStore::read(address) && PairingStore::index(pairingServerKind).empty()) {
        done(std::nullopt, std::make_exception_ptr(RemoteError::notPaired()));
        return;
    }
    const std::string challenge = QVIdentity::newChallenge();
    Flags flags;
    flags.auth = false;
    flags.sign = false;
    flags.retry = false;
    send("GET", std::string(QVIdentity::path) + "?challenge=" + challenge, std::nullopt, std::nullopt, flags,
         [this, address, challenge, done](std::optional<std::string> answer, std::exception_ptr error) {
             finishIdentity(address, challenge, std::move(answer), error, done);
         });
}

void RemoteClient::identityProblemFound(const std::string& text, TokenWaiter done) {
    binding.reset();
    identityProblem = text;
    publish();
    done(std::nullopt, std::make_exception_ptr(IdentityError(text)));
}

void RemoteClient::finishIdentity(const std::string& address, const std::string& challenge,
                                  std::optional<std::string> answer, std::exception_ptr error, TokenWaiter done) {
    using Problem = IdentityBinding::Problem;
    std::optional<QVIdentity::Proof> proof;
    if (error) {
        const auto status = httpStatusOf(error);
        if (status != 404 && status != 401) {
            done(std::nullopt, error);
            return;
        }
    } else {
        proof = RemoteClientAnswers::identity(*answer);
        if (!proof) {
            done(std::nullopt, std::make_exception_ptr(RemoteError::http(502, "Antwort des Servers zur Kennung unlesbar")));
            return;
        }
    }
    const auto bareToken = TokenStore::read(address);
    auto legacy = [&] {
        legacyAddress_ = address;
        binding.reset();
        identityProblem.reset();
        publish();
        done(bareToken, nullptr);
    };
    if (!proof) {
        if (bareToken) return legacy();
        return identityProblemFound(Problem{Problem::Case::notPaired, pairingServerKind, {}}.text(), done);
    }
    if (const auto pairing = PairingStore::read(pairingServerKind, proof->device)) {
        if (!QVIdentity::verify(*proof, challenge, pairing->key))
            return identityProblemFound(Problem{Problem::Case::bad, pairingServerKind, {}}.text(), done);
        verified_ = Verified{address, proof->device};
        if (bareToken && !TokenStore::environmentToken()) TokenStore::remove(address);
        PairingStore::note(pairingServerKind, proof->device, std::nullopt, address);
        binding = Binding{proof->device, pairingNameOf(proof->device)};
        identityProblem.reset();
        publish();
        done(pairing->token, nullptr);
        return;
    }
    if (!bareToken) return identityProblemFound(Problem{Problem::Case::other, pairingServerKind, proof->device}.text(), done);
    if (TokenStore::environmentToken()) return legacy();
    if (!QVIdentity::verify(*proof, challenge, std::nullopt))
        return identityProblemFound(Problem{Problem::Case::bad, pairingServerKind, {}}.text(), done);
    migration_ = Migration{address, proof->device, proof->deviceKey, *bareToken};
    identityProblem.reset();
    publish();
    done(bareToken, nullptr);
}

void RemoteClient::commitMigration(const std::string& address) {
    if (!migration_ || migration_->address != address) return;
    const Migration moved = *migration_;
    migration_.reset();
    PairingStore::write(pairingServerKind, moved.device, DevicePairing{moved.token, moved.key}, std::nullopt, address);
    TokenStore::remove(address);
    verified_ = Verified{address, moved.device};
    binding = Binding{moved.device, pairingNameOf(moved.device)};
    publish();
}

void RemoteClient::forgetVerification(const std::string& address) {
    if (verified_ && verified_->address == address) verified_.reset();
    if (migration_ && migration_->address == address) migration_.reset();
    if (legacyAddress_ == address) legacyAddress_.reset();
}

void RemoteClient::clockChallenge(std::function<void(std::optional<std::string>, std::exception_ptr)> done) {
    Flags flags;
    flags.auth = false;
    flags.sign = false;
    flags.retry = false;
    send("GET", "/api/v2/time", std::nullopt, std::nullopt, flags, [done](std::optional<std::string> answer, std::exception_ptr error) {
        const auto missing = std::make_exception_ptr(RemoteError::http(502, clockChallengeMissingText));
        if (error) {
            done(std::nullopt, httpStatusOf(error) == 404 ? missing : error);
            return;
        }
        const auto challenge = RemoteClientAnswers::clockChallenge(*answer);
        if (!challenge) {
            done(std::nullopt, missing);
            return;
        }
        done(*challenge, nullptr);
    });
}

}  // namespace qv
