#pragma once
// The single source of limits for the running program: the settings stored under "limits.v1" in the
// standard user defaults, read once and cached until reload(). Any thread.
//
// Features read Limits::settings() at every evaluation instead of keeping a copy; after the first
// read that costs one lock and one copy. Whoever writes "limits.v1" calls reload() right after.
#include <optional>
#include <string>

#include "core/limits/LimitSettings.h"

namespace qv {

class Limits {
public:
    Limits() = delete;

    // The cached settings; read and decoded (with range check and report) under the lock on first
    // use. Missing or undecodable data gives LimitSettings() without a report.
    static LimitSettings settings();
    // The global set, for every site and for none: per-site sets have no effect yet.
    static LimitSet current(const std::optional<std::string>& site = std::nullopt);
    // Empties the cache; the next read reads the user defaults again.
    static void reload();
};

}  // namespace qv
