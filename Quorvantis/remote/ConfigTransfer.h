#pragma once
// The rule which settings keys belong to a configuration that travels from one installation to
// another (and which a client may therefore write on its server).
#include <string_view>

namespace qv {

class ConfigTransfer {
public:
    ConfigTransfer() = delete;

    // False for window and tab positions, the platform's own keys, imported-file markers, the sound
    // switch, web sessions, learned adapters and the demo-meter removal marker; true otherwise.
    static bool include(std::string_view key);
};

}  // namespace qv
