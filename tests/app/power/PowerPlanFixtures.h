#pragma once
// Small builders for the power plan tests: distributors under a parent and fixtures on a circuit.
#include <optional>
#include <string>

#include "Quorvantis/patch/PatchFixture.h"
#include "Quorvantis/patch/Distro.h"

namespace qvtest {

inline qv::Distro distro(const std::string& name, int han16, const qv::Distro* parent = nullptr, int schuko = 0,
                         const std::string& type = "custom") {
    qv::Distro d;
    d.name = name;
    d.han16 = han16;
    d.schuko = schuko;
    d.typeID = type;
    if (parent) d.parentID = parent->id;
    return d;
}

inline qv::PatchFixture fixture(const std::string& distributor, const std::string& breaker, std::optional<double> watts,
                                const std::string& socket = "", const std::string& phase = "") {
    qv::PatchFixture f;
    f.distributor = distributor;
    f.breaker = breaker;
    f.powerW = watts;
    f.socket = socket;
    f.phase = phase;
    return f;
}

}  // namespace qvtest
