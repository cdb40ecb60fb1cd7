#include "Quorvantis/power/GDTFAssign.h"

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/patchimport/GDTFInfo.h"
#include "Quorvantis/power/PowerLibrary.h"

namespace qv {
namespace {

std::optional<PowerLibrary::Suggestion> gdtfLibrarySuggestion(const PatchFixture& f) {
    return PowerLibrary::shared().suggestion(f.manufacturer, f.model, f.model.empty() ? f.name : "");
}

}  // namespace

std::optional<double> GDTFAssign::suggestedPower(const PatchFixture& fixture, const GDTFInfo* gdtf) {
    if (auto remembered = PowerMemory::power(fixture)) return remembered;
    if (gdtf && gdtf->powerW) return gdtf->powerW;
    if (auto s = gdtfLibrarySuggestion(fixture)) return s->entry.maxW;
    return std::nullopt;
}

std::optional<std::string> GDTFAssign::powerSource(const PatchFixture& fixture, const GDTFInfo* gdtf) {
    if (PowerMemory::power(fixture)) return std::string("gemerkt");
    if (gdtf && gdtf->powerW) return std::string("aus GDTF");
    if (auto s = gdtfLibrarySuggestion(fixture))
        return "Bibliothek: " + s->entry.title() + ", " + s->entry.confidenceText();
    return std::nullopt;
}

}  // namespace qv
