#include "Quorvantis/remote/TokenStore.h"

#include <cstdlib>
#include <cstring>

#include "Quorvantis/remote/TestClient.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace qv {

std::string TokenStore::service() { return UserDefaults::standard().domain() + ".client-token"; }

std::optional<std::string> TokenStore::environmentToken() {
    // The environment is outside input: honoured only in a test client or the self-test copy.
    const char* sandbox = std::getenv("QUORVANTIS_SELFTEST_SANDBOX");
    const char* token = std::getenv("QUORVANTIS_CLIENT_TOKEN");
    if (!token || (!TestClient::active() && (!sandbox || !*sandbox))) return std::nullopt;
    if (std::strlen(token) != 64) return std::nullopt;
    return std::string(token, 64);
}

std::optional<std::string> TokenStore::read(const std::string& account) {
    if (auto token = environmentToken()) return token;
    if (account.empty()) return std::nullopt;
    return Keychain::getText(service(), account);
}

void TokenStore::write(const std::string& account, const std::string& secret) {
    if (account.empty()) return;
    Keychain::remove(service(), account);
    Keychain::setText(service(), account, secret);
}

void TokenStore::remove(const std::string& account) {
    if (!account.empty()) Keychain::remove(service(), account);
}

}  // namespace qv
