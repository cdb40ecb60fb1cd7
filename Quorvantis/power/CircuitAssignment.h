#pragma once
// Spreads chosen fixtures over the circuits of one distributor: no circuit above the breaker
// rating of the patch, the three phases balanced, circuits in use filled before new ones opened.
// Writes distributor, circuit and Han connector into the placed fixtures and leaves their phase to
// follow from the circuit.
//
//   auto noRoom = CircuitAssignment::autoAssign(store, selectedIDs, uv21);
//   // noRoom: the fixtures that fit on no circuit, unchanged, in the order they were tried
#include <set>
#include <string>
#include <vector>

namespace qv {

class PatchStore;
struct PatchFixture;
struct Distro;

class CircuitAssignment {
public:
    CircuitAssignment() = delete;

    static std::vector<PatchFixture> autoAssign(PatchStore& store, const std::set<std::string>& ids,
                                                const Distro& target);
};

}  // namespace qv
