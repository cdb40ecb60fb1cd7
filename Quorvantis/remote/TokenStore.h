#pragma once
// The client's pairing secrets in the keychain layer: service "<program>.client-token", one item
// per account ("host:port" for a token paired by address, "server-id:<device id>" for a pairing
// record). A test token from $QUORVANTIS_CLIENT_TOKEN (exactly 64 characters) is read first, but
// only in a test client (TestClient.h) or inside the self-test sandbox, so that a normal program
// never takes a token from outside.
// Nothing here writes a secret anywhere but the keychain.
#include <optional>
#include <string>

namespace qv {

class TokenStore {
public:
    TokenStore() = delete;

    static std::string service();
    static std::optional<std::string> environmentToken();
    static std::optional<std::string> read(const std::string& account);
    static void write(const std::string& account, const std::string& secret);
    static void remove(const std::string& account);
};

}  // namespace qv
