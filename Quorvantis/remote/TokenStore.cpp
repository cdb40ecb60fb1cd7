#include "Quorvantis/remote/TokenStore.h"

#include <cstdlib>

#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace qv {

std::string TokenStore::service() { return UserDefaults::standard().domain() + ".client-token"; }

std::optional<std::string> TokenStore::environmentToken() {
    // The environment is outside input: honoured only in the self-test copy of the program.
    const char* sandbox = std::getenv("QUORVANTIS_SELFTEST_SANDBOX");
    const char* token = std::getenv("QUORVANTIS_CLIENT_TOKEN");
    if (!sandbox || !*sandbox || !token) return std::nullopt;
    std::string text = token;
    if (text.size() != 64) return std::nullopt;
    return text;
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
