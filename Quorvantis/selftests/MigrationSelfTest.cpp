#include "Quorvantis/selftests/MigrationSelfTest.h"

#include "Quorvantis/migration/LegacyMigration.h"
#include "platform/SelfTestPrinter.h"
#include "platform/UserDefaults.h"

#include <iostream>

namespace qv {
namespace {

using Bytes = UserDefaults::Bytes;
const Bytes kNetwork{0x01, 0x02, 0x03};
const Bytes kWeb{0x04};

std::optional<nlohmann::json> member(const std::string& domain, const std::string& key) {
    const auto values = UserDefaults(domain).persistentDomain(domain);
    if (!values || !values->contains(key)) return std::nullopt;
    return values->at(key);
}

bool holdsBytes(const std::string& domain, const std::string& key, const Bytes& bytes) {
    const auto value = member(domain, key);
    return value && value->is_binary() && Bytes(value->get_binary().begin(), value->get_binary().end()) == bytes;
}

void removeDomain(const std::string& domain) { UserDefaults(domain).removePersistentDomain(domain); }

}  // namespace

std::string MigrationSelfTest::oldDomain() { return std::string(LegacyMigration::ownIdentifier) + ".selftest.old"; }
std::string MigrationSelfTest::newDomain() { return std::string(LegacyMigration::ownIdentifier) + ".selftest.new"; }

bool MigrationSelfTest::run() {
    return run(std::cout, [](const std::string& from, const std::string& to) {
        return LegacyMigration::migrateDefaults(from, to);
    });
}

bool MigrationSelfTest::run(std::ostream& out, const Migrate& migrate) {
    const std::string oldName = oldDomain(), newName = newDomain();
    SelfTestPrinter printer(out);
    UserDefaults store(oldName);

    removeDomain(oldName);
    removeDomain(newName);
    nlohmann::json oldContent = nlohmann::json::object();
    oldContent["network.v1"] = nlohmann::json::binary(std::vector<std::uint8_t>(kNetwork));
    oldContent["web.v1"] = nlohmann::json::binary(std::vector<std::uint8_t>(kWeb));
    store.setPersistentDomain(oldContent, oldName);

    const auto first = migrate(oldName, newName);
    printer.check(first.has_value() && holdsBytes(newName, "network.v1", kNetwork), "Geräte übernommen");
    printer.check(holdsBytes(oldName, "network.v1", kNetwork) && holdsBytes(oldName, "web.v1", kWeb),
                  "alte Einstellungen bleiben erhalten");

    auto newContent = store.persistentDomain(newName).value_or(nlohmann::json::object());
    newContent["network.v1"] = "NEU";
    store.setPersistentDomain(newContent, newName);
    const auto second = migrate(oldName, newName);
    const auto marker = member(newName, "network.v1");
    printer.check(!second && marker && *marker == "NEU", "zweiter Start übernimmt nichts erneut");

    removeDomain(newName);
    const auto afterReset = migrate(oldName, newName);
    printer.check(!afterReset && !member(newName, "network.v1"),
                  "nach dem Zurücksetzen werden die alten Geräte nicht erneut übernommen");

    removeDomain(oldName);
    removeDomain(newName);
    const auto fresh = migrate(oldName, newName);
    printer.check(!fresh && member(newName, std::string(LegacyMigration::newMarkerKey)).has_value(),
                  "Neuinstallation ohne alte Version");

    removeDomain(oldName);
    removeDomain(newName);
    const bool passed = printer.failures() == 0;
    out << (passed ? "Übernahme: ALLES OK\n" : "Übernahme: FEHLER\n") << std::flush;
    return passed;
}

}  // namespace qv
