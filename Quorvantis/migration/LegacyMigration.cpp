#include "Quorvantis/migration/LegacyMigration.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/migration/RunningPrograms.h"
#include "core/foundation/AppFolders.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using json = nlohmann::json;

const std::string kNewMarker(LegacyMigration::newMarkerKey);
const std::string kOldMarker(LegacyMigration::oldMarkerKey);

json nowValue() { return UserDefaults::dateValue(clock().now()); }

// Leaves every setting of the predecessor as it is and only adds our marker, once.
void markOldDomain(UserDefaults& defaults, const std::string& old) {
    auto domain = defaults.persistentDomain(old);
    if (!domain || domain->contains(kOldMarker)) return;
    (*domain)[kOldMarker] = nowValue();
    defaults.setPersistentDomain(*domain, old);
}

}  // namespace

std::vector<std::string>& LegacyMigration::messages() {
    static std::vector<std::string> list;
    return list;
}

void LegacyMigration::run() { run(Setup{runningProgramName()}); }

void LegacyMigration::run(const Setup& setup) {
    if (!setup.runningName || *setup.runningName != setup.ownName) return;

    const std::size_t running = countRunningPrograms(setup.legacyName, setup.procRoot);

    // The settings are taken over even while the predecessor runs: it changes nothing but its own
    // domain, and our marker there keeps them from being copied twice.
    if (auto notice = migrateDefaults(setup.legacyName, setup.ownName)) messages().push_back(std::move(*notice));

    if (running > 0) {
        // Moving a folder that a running program writes into would lose its later writes.
        messages().emplace_back(predecessorRunningNotice);
        return;
    }
    if (auto notice = AppFolders::migrateIfNeeded()) messages().push_back(std::move(*notice));
}

std::optional<std::string> LegacyMigration::migrateDefaults(const std::string& from, const std::string& to) {
    UserDefaults defaults(to);
    json fresh = defaults.persistentDomain(to).value_or(json::object());
    const std::optional<json> old = defaults.persistentDomain(from);  // none when missing or empty

    // Done before: only make sure the old domain carries its marker.
    if (fresh.contains(kNewMarker)) {
        markOldDomain(defaults, from);
        return std::nullopt;
    }

    // Taken over before (our own settings were reset since): never copy a second time.
    if (old && old->contains(kOldMarker)) {
        fresh[kNewMarker] = nowValue();
        defaults.setPersistentDomain(fresh, to);
        markOldDomain(defaults, from);
        return std::nullopt;
    }

    // A new domain with a couple of entries is still a fresh installation (the first start may
    // already have written one or two); anything more is the user's own work and stays untouched.
    if (old && fresh.size() <= 2) {
        json merged = *old;
        for (const auto& [key, value] : fresh.items()) merged[key] = value;
        merged[kNewMarker] = nowValue();
        defaults.setPersistentDomain(merged, to);
        markOldDomain(defaults, from);
        return "Einstellungen und Messgeräte der Vorgängerversion übernommen (" + std::to_string(old->size()) +
               " Einträge)";
    }

    fresh[kNewMarker] = nowValue();
    defaults.setPersistentDomain(fresh, to);
    markOldDomain(defaults, from);
    return std::nullopt;
}

}  // namespace qv
