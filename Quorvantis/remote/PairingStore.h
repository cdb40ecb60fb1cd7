#pragma once
// Stored pairings with servers and bridges: the secret part (token and the peer's pinned device
// key) in the token store under "<kind>-id:<device id>", the public part (name, last address) in
// the index "client.pairings.v1" of the settings. Reading never fails; missing or unreadable
// pieces read as none or as an empty index. Main queue.
#include <map>
#include <optional>
#include <string>

namespace qv {

struct DevicePairing {
    std::string token;
    std::string key;  // the peer's device key as its identity proof carried it at pairing
    bool operator==(const DevicePairing&) const = default;
};

class PairingStore {
public:
    PairingStore() = delete;

    enum class Kind { server, bridge };
    static std::string text(Kind kind);
    static std::string account(Kind kind, const std::string& device);

    struct Info {
        std::string name;
        std::string address;  // "host:port"
        bool operator==(const Info&) const = default;
    };
    using Index = std::map<std::string, std::map<std::string, Info>>;  // kind text -> device -> info

    static constexpr const char* indexKey = "client.pairings.v1";

    static std::optional<DevicePairing> read(Kind kind, const std::string& device);
    static void write(Kind kind, const std::string& device, const DevicePairing& pairing,
                      const std::optional<std::string>& name, const std::optional<std::string>& address);
    static void note(Kind kind, const std::string& device, const std::optional<std::string>& name,
                     const std::optional<std::string>& address);
    static std::map<std::string, Info> index(Kind kind);
    static Index loadIndex();
    static void saveIndex(const Index& index);
    // Deletes the secret and the index entry of one pairing.
    static void forget(Kind kind, const std::string& device);
};

// Why a paired device may not receive its credential at an address.
class IdentityBinding {
public:
    IdentityBinding() = delete;

    struct Problem {
        enum class Case { other, bad, noIdentity, notPaired };
        Case problem;
        PairingStore::Kind kind;
        std::string device;  // `other` only
        bool operator==(const Problem&) const = default;
        std::string text() const;
    };
};

}  // namespace qv
