#pragma once
// Texts derived from a patch fixture and the search test that every fixture list uses.
//
//   PatchFixtureTexts::addressText(f)        // "2.005"; "–" without address
//   PatchFixtureTexts::displayName(f)        // "101 · Generic PAR 64"
//   PatchFixtureTexts::matches(f, "1.10")    // universe 1, address 10 inside the footprint
#include <string>
#include <vector>

namespace qv {

struct PatchFixture;

namespace PatchFixtureTexts {

// Manufacturer and model, the non-empty ones joined with one space.
std::string typeText(const PatchFixture& fixture);
// Universe, "." and the address with at least three digits; "–" for an address below 1.
std::string addressText(const PatchFixture& fixture);
// The name (the type text without one), after "<fixture ID> · " when there is a fixture ID.
std::string displayName(const PatchFixture& fixture);
// One caption per channel of the footprint (at least one): the German caption of the channel's
// attribute (or the attribute itself), " fein" / " ultra" for the finer channels; empty where no
// channel of the layout lies.
std::vector<std::string> channelLabels(const PatchFixture& fixture);
// True for an empty query; the fixture ID exactly, or as a prefix of a query of digits; "u.a"
// (also ":" or "/") inside the footprint; else the query inside one of the fixture's texts
// (letter case ignored, spaces around the query dropped).
bool matches(const PatchFixture& fixture, const std::string& query);

}  // namespace PatchFixtureTexts
}  // namespace qv
