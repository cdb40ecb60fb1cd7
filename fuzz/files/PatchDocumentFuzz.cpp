// The patch document ("Patch/patch.json"), also carried by configuration bundles and backups from
// other machines. Whatever its text, the store reads it or refuses it; what it read writes a
// document that reads back as the same one, with each distributor id once and usable ratings.

#include "FuzzSupport.h"
#include "Quorvantis/patch/PatchStore.h"

#include <cmath>
#include <set>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {sourceFile("tests/fixtures/patch/plan.json"), bytes(R"({"fixtures":[]})"),
            bytes(R"({"fixtures":[1,{},{"id":"x","watts":-1}],"settings":{"voltage":0,"breakerAmps":"16"},)"
                  R"("distros":[{"id":"a","name":"UV"},{"id":"a","name":"doppelt"},7],"sourceName":5})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PatchStore store({}, {});
    if (!store.loadDocument(qv::fuzz::text({data, size}))) return 0;
    std::set<std::string> ids;
    for (const auto& distro : store.distros()) require(ids.insert(distro.id).second, "Patch: jede Verteiler-Kennung einmal");
    for (const double rating : {store.settings().voltage, store.settings().breakerAmps})
        require(std::isfinite(rating) && rating > 0, "Patch: Spannung und Absicherung positiv");
    const auto first = store.documentText();
    PatchStore again({}, {});
    require(again.loadDocument(first), "Patch: geschriebenes Dokument lesbar");
    const auto second = again.documentText();
    PatchStore third({}, {});
    require(third.loadDocument(second) && third.documentText() == second, "Patch: Hin- und Rückweg");
    require(third.fixtures().size() == store.fixtures().size() && third.distros().size() == store.distros().size(),
            "Patch: nichts geht beim Speichern verloren");
    return 0;
}
