// The patch document ("Patch/patch.json"), also carried by configuration bundles and backups from
// other machines. Whatever its text, the document reads or is refused; what it read writes a
// document that reads back as the same one, with usable ratings.

#include "FuzzSupport.h"
#include "Quorvantis/patch/PatchStore.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {sourceFile("tests/fixtures/patch/plan.json"), bytes(R"({"fixtures":[],"settings":{}})"),
            bytes(R"({"fixtures":[1,{},{"id":"x","watts":-1}],"settings":{"voltage":0,"breakerAmps":"16"},)"
                  R"("distros":[{"id":"a","name":"UV"},{"id":"a","name":"doppelt"},7],"sourceName":5})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

std::string written(const PatchStore::Saved& saved) {
    return PatchStore::Saved::toJSON(saved.fixtures, saved.settings, saved.sourceName ? &*saved.sourceName : nullptr,
                                     saved.distros ? &*saved.distros : nullptr)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto saved = PatchStore::Saved::fromJSON(nlohmann::json::parse(qv::fuzz::text({data, size}), nullptr, false));
    if (!saved) return 0;
    for (const double rating : {saved->settings.voltage, saved->settings.breakerAmps})
        require(std::isfinite(rating) && rating > 0, "Patch: Spannung und Absicherung positiv");
    for (const auto& fixture : saved->fixtures)
        require(!fixture.powerW || std::isfinite(*fixture.powerW), "Patch: Leistung endlich");
    const auto first = written(*saved);
    const auto again = PatchStore::Saved::fromJSON(nlohmann::json::parse(first, nullptr, false));
    require(again.has_value(), "Patch: geschriebenes Dokument lesbar");
    require(again->fixtures.size() == saved->fixtures.size(), "Patch: nichts geht beim Speichern verloren");
    const auto second = written(*again);
    const auto third = PatchStore::Saved::fromJSON(nlohmann::json::parse(second, nullptr, false));
    require(third && written(*third) == second, "Patch: Hin- und Rückweg");
    return 0;
}
