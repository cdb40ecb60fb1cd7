// The stored power plan and the fixture power library: distributors, patch fixtures and settings
// of the patch file, library entries, and the matching of any type text against a library.

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/Distro.h"
#include "Quorvantis/power/PowerLibrary.h"
#include "records/RecordRoundTrip.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    Distro uv;
    uv.name = "UV 1.1";
    uv.han16 = 8;
    uv.parentID = Distro().id;
    PatchFixture spot;
    spot.distributor = "UV 1.1";
    spot.breaker = "3";
    spot.socket = "Han 2";
    spot.powerW = 650;
    return {bytes(Distro::toJSON(uv).dump()), bytes(PatchFixture::toJSON(spot).dump()),
            bytes(PatchSettings::toJSON(PatchSettings{}).dump()),
            bytes(R"({"manufacturer":"GLP","model":"impression X5","variant":"Compact","maxW":300,"aliases":["X5-C"]})"),
            bytes("Robin FORTE FS Mode 1 - Standard 16 bit"), sourceFile("web/leistungsbibliothek.json")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any text as a type name: tokens never mix letters and digits, and the mode cut keeps a start.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto tokens = PowerLibrary::tokens(text);
    const auto kept = PowerLibrary::stripMode(tokens);
    require(kept.size() <= tokens.size() && std::equal(kept.begin(), kept.end(), tokens.begin()),
            "Leistung: Modus-Schnitt behält den Anfang");
    static const PowerLibrary library({PowerLibrary::Entry{"GLP", "impression X5", {}, {}, 300}});
    if (const auto s = library.suggestion("", text, "")) require(s->score >= 60, "Leistung: Vorschlag ab 60 Punkten");

    const auto json = qv::fuzz::parseJSON(data, size);
    if (!json) return 0;
    require(Distro::fromJSON(*json).has_value() == json->is_object(), "Verteiler: jedes Objekt wird gelesen");
    qv::fuzz::requireRoundTrip(*json, Distro::fromJSON, Distro::toJSON, "Verteiler: Hin- und Rückweg");
    qv::fuzz::requireRoundTrip(*json, PatchFixture::fromJSON, PatchFixture::toJSON, "Lampe: Hin- und Rückweg");
    qv::fuzz::requireRoundTrip(
        *json, [](const nlohmann::json& j) { return std::optional<PatchSettings>(PatchSettings::fromJSON(j)); },
        PatchSettings::toJSON, "Patch-Einstellungen: Hin- und Rückweg");
    qv::fuzz::requireRoundTrip(*json, PowerLibrary::Entry::fromJSON, PowerLibrary::Entry::toJSON,
                               "Bibliothek: Hin- und Rückweg");
    return 0;
}
