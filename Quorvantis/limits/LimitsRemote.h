#pragma once
// Binds the limit settings to client mode: the state mirror "limits", the applier of client writes
// of "limits.v1" on the server, taking over the server's set on a client, and the one way the
// application stores a locally edited set. Main queue only.
#include <functional>
#include <string>

#include "core/limits/LimitSettings.h"

namespace qv {

class LimitsRemote {
public:
    LimitsRemote() = delete;

    // Registers the mirror "limits" (10 s; snapshot Limits::settings(), apply apply()), replacing an
    // earlier one, and, outside client mode, the applier of "limits.v1" (reload, then refresh the
    // shared model). A repeated call adds no second applier.
    static void registerBindings();

    // A set received from the server: stored directly in the user defaults when it differs from the
    // current one (so nothing is sent back), then reload and refresh. Unencodable sets store nothing.
    static void apply(const LimitSettings& settings);

    // A locally edited set: written through SettingsStore (in client mode that sends it to the
    // server); in client mode also stored locally at once with an early re-sync. Then reload and
    // refresh. Unencodable sets store nothing.
    static void save(const LimitSettings& settings);

    // The four end-to-end checks of the binding; every check reports exactly once. The stored
    // "limits.v1" is put back afterwards, also when a check failed.
    using Check = std::function<void(bool passed, const std::string& text)>;
    static void selfTest(const Check& check);
};

}  // namespace qv
