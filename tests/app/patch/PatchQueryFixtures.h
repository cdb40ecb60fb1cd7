#pragma once
// Builders for the patch query tests: a fixture at a DMX address, with a fixture ID, the short
// form of start positions and the ends of the 64-bit range.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/PatchStore.h"

namespace qvtest {

inline constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

inline qv::PatchFixture patched(std::int64_t universe, std::int64_t address, std::int64_t footprint,
                                const std::string& name = "") {
    qv::PatchFixture f;
    f.universe = universe;
    f.address = address;
    f.footprint = footprint;
    f.name = name;
    return f;
}

inline qv::PatchFixture numbered(const std::string& fixtureID) {
    qv::PatchFixture f;
    f.fixtureID = fixtureID;
    return f;
}

using Addresses = std::vector<qv::PatchStore::Address>;

}  // namespace qvtest
