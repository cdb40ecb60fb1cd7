// The import merge: a console or scene file is imported again and again during a show's build, and
// each fixture keeps its identity and its hand-entered power path across these imports.
#include <unordered_map>
#include <unordered_set>

#include "Quorvantis/patch/PatchStore.h"

namespace qv {
namespace {

template <typename T>
void patchTakeWhenEmpty(T& into, const T& from) {
    if (into.empty()) into = from;
}

void patchMergeMatch(PatchFixture& f, const PatchFixture& m) {
    f.id = m.id;
    if (f.footprintEstimated) {
        patchTakeWhenEmpty(f.manufacturer, m.manufacturer);
        patchTakeWhenEmpty(f.model, m.model);
        patchTakeWhenEmpty(f.mode, m.mode);
        if (!m.footprintEstimated && m.universe == f.universe && m.address == f.address) {
            f.footprint = m.footprint;
            f.footprintEstimated = false;
            patchTakeWhenEmpty(f.highlight, m.highlight);
        }
        patchTakeWhenEmpty(f.layer, m.layer);
    }
    patchTakeWhenEmpty(f.distributor, m.distributor);
    patchTakeWhenEmpty(f.plugbox, m.plugbox);
    patchTakeWhenEmpty(f.socket, m.socket);
    patchTakeWhenEmpty(f.breaker, m.breaker);
    patchTakeWhenEmpty(f.phase, m.phase);
    if (!f.powerW) f.powerW = m.powerW;
    patchTakeWhenEmpty(f.position, m.position);
    patchTakeWhenEmpty(f.notes, m.notes);
    patchTakeWhenEmpty(f.highlight, m.highlight);
}

}  // namespace

void PatchStore::apply(std::vector<PatchFixture> incoming, bool replace, const std::string& source) {
    // The first stored fixture of each fixture ID is the one a fixture of the list matches.
    std::unordered_map<std::string, const PatchFixture*> firstByID;
    for (const auto& stored : fixtures_)
        if (!stored.fixtureID.empty()) firstByID.try_emplace(stored.fixtureID, &stored);

    std::vector<PatchFixture> merged = replace ? std::vector<PatchFixture>{} : fixtures_;
    // A stored fixture lends its id to one incoming fixture only: when a list holds one fixture ID
    // twice, a second fixture taking the same id would replace the first and be lost.
    std::unordered_set<std::string> takenIDs;
    for (auto& f : incoming) {
        const auto match = f.fixtureID.empty() ? firstByID.end() : firstByID.find(f.fixtureID);
        if (match != firstByID.end() && takenIDs.insert(match->second->id).second) patchMergeMatch(f, *match->second);
        std::erase_if(merged, [&](const PatchFixture& kept) { return kept.id == f.id; });
        merged.push_back(std::move(f));
    }
    setFixtures(sorted(std::move(merged)));
    sourceName_ = source;
}

}  // namespace qv
