#include "Quorvantis/selftests/InfraSelfTest.h"

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/HealthDryRun.h"
#include "Quorvantis/selftests/ConsoleSessionChecks.h"
#include "Quorvantis/selftests/DiscardsSelfTest.h"
#include "Quorvantis/selftests/NodeAddressChecks.h"
#include "Quorvantis/selftests/RDMStatusChecks.h"
#include "Quorvantis/selftests/ReaderAdapterChecks.h"
#include "Quorvantis/selftests/ViewAndTemperatureChecks.h"
#include "platform/SelfTestPrinter.h"

#include <iostream>

namespace qv {
namespace {

// The run's own temporary folder, removed with everything in it when the run ends.
class InfraTempFolder {
public:
    InfraTempFolder() : path_(std::filesystem::temp_directory_path() / ("qv-selftest-" + UUIDText::random())) {
        std::error_code ignored;
        std::filesystem::create_directories(path_, ignored);
    }
    ~InfraTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    InfraTempFolder(const InfraTempFolder&) = delete;
    InfraTempFolder& operator=(const InfraTempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::vector<InfraSelfTest::Group> InfraSelfTest::groups() {
    return {
        {"Bridge-Signatur und USB-Suche", {}},
        {"Showfiles: beschädigte Dateien, Backup-Namen, schrumpfende Versionen", {}},
        {"Pult-Uhren", {}},
        {"Eigener Zeitserver", {}},
        {"Pult-Laufwerke und Hardware", {}},
        {"Defektberichte als PDF", {}},
        {"Showfiles: Multipatch ist keine doppelte Fixture-ID", {}},
        {"Defektberichte: Pult mit und ohne Seriennummer-Präfix", {}},
        {"Ansicht-Drossel und Temperaturgrenzen",
         [](const Check& check, const std::filesystem::path&) { ViewAndTemperatureChecks::run(check); }},
        {"Adapter, Lua-Syntax und Plugins in Showfiles", {}},
        {"Funkempfänger, VLANs, Adapternamen, Subnetz-Warnungen, USV-Alarme, Modbus",
         [](const Check& check, const std::filesystem::path&) { ReaderAdapterChecks::run(check); }},
        {"grandMA2-Logzeilen, MA-Net-Wiederholungen, Pultnamen", {}},
        {"Pult-Softwareversionen", {}},
        {"ARP-, DHCP- und NTP-Mitschnitt", {}},
        {"RDM-Statusmeldungen", [](const Check& check, const std::filesystem::path&) { RDMStatusChecks::run(check); }},
        {"Pult-Sessions: Synchronität und Kollisionen",
         [](const Check& check, const std::filesystem::path& folder) { ConsoleSessionChecks::run(check, folder); }},
        {"Showfile-Backup-Ordner", {}},
        {"Web-Adressen der Lichtnetz-Nodes", [](const Check& check, const std::filesystem::path&) { NodeAddressChecks::run(check); }},
        {"Switch-Port-Discards", [](const Check& check, const std::filesystem::path&) { DiscardsSelfTest::run(check); }},
    };
}

bool InfraSelfTest::run() { return run(std::cout, groups()); }

bool InfraSelfTest::run(std::ostream& out, const std::vector<Group>& list) {
    HealthDryRun quiet;  // problems the checks raise stay in memory
    SelfTestPrinter printer(out);
    const Check check = [&](bool ok, const std::string& text) { printer.check(ok, text); };
    InfraTempFolder folder;
    for (const auto& group : list) {
        if (group.run) group.run(check, folder.path());
        else printer.info(group.title + ": in diesem Build noch nicht enthalten, nicht geprüft");
    }
    return printer.verdict();
}

}  // namespace qv
