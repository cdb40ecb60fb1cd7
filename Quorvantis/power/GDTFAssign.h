#pragma once
// The power value proposed when a GDTF fixture type is assigned to a fixture, and where it comes
// from: the remembered watts of the fixture's type first, then the GDTF file's own value, then
// the power library.
#include <optional>
#include <string>

namespace qv {

struct PatchFixture;
struct GDTFInfo;

class GDTFAssign {
public:
    GDTFAssign() = delete;

    static std::optional<double> suggestedPower(const PatchFixture& fixture, const GDTFInfo* gdtf);
    // "gemerkt", "aus GDTF" or "Bibliothek: " + entry title + ", " + confidence text; none
    // without a proposal.
    static std::optional<std::string> powerSource(const PatchFixture& fixture, const GDTFInfo* gdtf);
};

}  // namespace qv
