// Configuration bundles (".qvconfig") come from other machines, by file or through a restore: a
// binary or XML property list. Whatever the bytes, the reader gives a bundle or none; a bundle
// that reads writes back to the same bundle (dates once rounded to microseconds), its texts are
// UTF-8, and stripping its settings of secrets is stable.

#include "FuzzSupport.h"
#include "Quorvantis/remote/ConfigExportFile.h"
#include "Quorvantis/remote/ConfigTransfer.h"
#include "Quorvantis/remote/PropertyListJSON.h"

#include <cmath>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    ConfigExportFile file;
    file.format = ConfigExportFile::currentFormat;
    file.created = 787654321.5;
    file.source = "Quorvantis dev (0)";
    file.defaults = {{"network.v1", {{"$data", "eyJhdXRvU3RhcnQiOnRydWV9"}}},
                     {"web.v1", {{"pinHash", "x"}, {"port", 8470}}},
                     {"alerts.v1", nlohmann::json::array({1, 2.5, true, "Text"})},
                     {"server.lastSeen", {{"$date", 700000000.0}}}};
    file.files = {{"Patch/patch.json", "{\"fixtures\":[]}"}, {"Hallenplan/plan.png", std::string("\x89PNG\0\1", 6)}};
    ConfigExportFile bare;
    bare.format = "quorvantis-config-0";
    nlohmann::json xml = {{"format", ConfigExportFile::currentFormat}, {"defaults", {{"a", 1}}}};
    return {bytes(file.binary()), bytes(bare.binary()), sourceFile("tests/fixtures/h1-autoconnect.qvconfig"),
            bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>format</key><string>quorvantis-config-1</string>"
                  "<key>defaults</key><dict><key>x</key><date>4001-01-01T00:00:00Z</date></dict></dict></plist>"),
            bytes(PropertyListJSON::binary(xml).value_or(""))};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = ConfigExportFile::parse(qv::fuzz::text({data, size}));
    if (!file) return 0;
    require(file->defaults.is_object(), "Konfigurationspaket: Einstellungen als Objekt");
    // The settings go into the settings file, which nlohmann::json writes only as UTF-8.
    try {
        (void)file->defaults.dump();
        (void)nlohmann::json(file->format).dump();
    } catch (const nlohmann::json::type_error&) {
        qv::fuzz::fail("Konfigurationspaket: Text ist kein UTF-8");
    }
    if (file->created) require(std::isfinite(*file->created), "Konfigurationspaket: Datum endlich");
    // Dates are written in whole microseconds, so the first write may round them; from then on a
    // bundle writes back to the same bundle, and texts, files and the format never change.
    const auto written = file->binary();
    if (!written.empty()) {
        const auto again = ConfigExportFile::parse(written);
        require(again && again->format == file->format && again->files == file->files &&
                    again->source == file->source && again->defaults.size() == file->defaults.size(),
                "Konfigurationspaket: Hin- und Rückweg");
        const auto third = ConfigExportFile::parse(again->binary());
        // Compared as written: a real of the list may be NaN, which equals nothing.
        require(third && third->defaults.dump() == again->defaults.dump() && third->created == again->created,
                "Konfigurationspaket: wieder geschrieben gleich");
    }
    // What a restore or an import takes of the settings.
    for (const auto& [key, value] : file->defaults.items()) {
        ConfigTransfer::include(key);
        ConfigTransfer::exportable(key);
        const auto clean = ConfigTransfer::withoutSecrets(value);
        require(ConfigTransfer::withoutSecrets(clean).dump() == clean.dump(), "Konfigurationspaket: ohne Geheimnisse stabil");
    }
    return 0;
}
