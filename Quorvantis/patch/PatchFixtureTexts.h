#pragma once
// Texts derived from a patch fixture and the search test that fixture lists use.
//
//   PatchFixtureTexts::addressText(f)        // "2.005"; "–" without address
//   PatchFixtureTexts::matches(f, "1.10")    // universe 1, address 10 inside the footprint
#include <string>

namespace qv {

struct PatchFixture;

namespace PatchFixtureTexts {

// Manufacturer and model, the non-empty ones joined with one space.
std::string typeText(const PatchFixture& fixture);
// Universe, "." and the address with at least three digits; "–" for an address below 1.
std::string addressText(const PatchFixture& fixture);
// True for an empty query; the fixture ID exactly or as a prefix of digits; "u.a" (also ":" or
// "/") inside the footprint; else the query inside one of the fixture's texts (letter case ignored).
bool matches(const PatchFixture& fixture, const std::string& query);

}  // namespace PatchFixtureTexts
}  // namespace qv
