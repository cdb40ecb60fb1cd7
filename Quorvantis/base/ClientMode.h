#pragma once
// Whether this process runs as a client of a server. Decided once, at the first query, from the
// settings "client.active" and "server.address" (or the override); fixed for the life of the process.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class ClientMode {
public:
    ClientMode() = delete;

    // True when "client.active" is set and serverURL() yields a URL at the first query. Any thread.
    static bool active();
    // The base URL of the server (scheme, host, port): the override when set, else the normalized
    // "server.address".
    static std::optional<std::string> serverURL();
    // A typed address as base URL: "name" -> "http://name:8470"; none when unusable (empty, a
    // scheme other than http/https, no host). Path, query and fragment are dropped.
    static std::optional<std::string> normalize(std::string_view text);

    // A server URL that takes the place of the stored address (pairing, update push). Only a base
    // URL of the scheme http or https is taken (it is normalized); anything else clears it.
    static std::optional<std::string> overrideURL();
    static void setOverrideURL(std::optional<std::string> url);

    // Tests only: forces the decision (none: decide from the settings again at the next query).
    static void setActiveForTests(std::optional<bool> active);
};

// Sets the override for the length of one operation and puts the previous value back on every
// outcome, so that a pairing with another address never keeps redirecting the client.
class ScopedServerOverride {
public:
    explicit ScopedServerOverride(const std::string& url);
    ~ScopedServerOverride();
    ScopedServerOverride(const ScopedServerOverride&) = delete;
    ScopedServerOverride& operator=(const ScopedServerOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace qv
