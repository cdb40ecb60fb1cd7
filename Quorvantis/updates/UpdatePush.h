#pragma once
// The target of an update push ("--update-push <Paket> --ziel <Ziel>"): one paired server or bridge
// named by its device id, its Kennung, the beginning of its id, its name or its address. Only the
// resolution is here so far; the push itself belongs to the update feature.
//
//   auto target = UpdatePush::resolve("pi5", PairingStore::index(Kind::server), PairingStore::index(Kind::bridge));
#include "Quorvantis/remote/PairingStore.h"

#include <map>
#include <string>
#include <variant>

namespace qv {

class UpdatePush {
public:
    UpdatePush() = delete;

    struct Target {
        PairingStore::Kind kind;
        std::string device;
        std::string name;
        std::string address;
        bool operator==(const Target&) const = default;
    };
    struct Failure {
        std::string message;
    };

    // Touches no state. Servers and bridges are candidates alike; exactly one must match.
    static std::variant<Target, Failure> resolve(const std::string& text, const std::map<std::string, PairingStore::Info>& servers,
                                                 const std::map<std::string, PairingStore::Info>& bridges);
};

}  // namespace qv
