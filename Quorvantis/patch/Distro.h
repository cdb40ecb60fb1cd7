#pragma once
// The power distribution plan: distributors (feeds, sub-distributors and their outputs), the
// built-in catalogue of distributor types, and the per-phase loads worked out for one distributor.
// The plan is a flat list held by the patch; each distributor names the one that feeds it.
//
//   Distro uv;                           // fresh id, type "custom", 63 A, no outputs
//   uv.name = "UV 1.1";
//   uv.han16 = 8;                        // 48 circuits: Han connector 2 holds circuits 7 to 12
//   const DistroType& type = DistroType::find(uv.typeID);
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

using PhaseAmps = std::array<double, 3>;  // L1, L2, L3 in amperes

struct Distro {
    std::string id;  // canonical upper-case UUID text
    std::string name;
    std::string typeID = "custom";
    std::optional<std::string> parentID;
    double inputAmps = 63.0;
    std::int64_t han16 = 0;   // six circuits each
    std::int64_t schuko = 0;  // one circuit each
    std::optional<std::string> meterDevice;  // meter id
    std::optional<std::string> tovrelindax;  // MAC text of a networked power board
    std::string notes;

    Distro();
    bool operator==(const Distro&) const = default;

    std::int64_t circuitCount() const { return han16 * 6 + schuko; }

    static nlohmann::json toJSON(const Distro& distro);
    // Each key read by itself: a missing, null or wrong value gives that key's default. None only
    // for a value that is not an object. The numbers are kept in the editor's ranges (input 16 to
    // 630 A, Han-16 outputs 0 to 32, single circuits 0 to 48), so that a patch file from elsewhere
    // cannot ask for billions of circuits.
    static std::optional<Distro> fromJSON(const nlohmann::json& json);
};

struct DistroType {
    std::string id, name, input;
    double inputAmps = 63;
    std::string outputs;
    std::int64_t han16 = 0, schuko = 0;

    bool operator==(const DistroType&) const = default;

    static const std::vector<DistroType>& library();
    // The row of exactly this id, else the fallback "custom" type.
    static const DistroType& find(const std::string& id);
};

struct DistroLoad {
    PhaseAmps planned{};   // plan of the whole branch
    PhaseAmps own{};       // plan of the fixtures hung directly on this distributor
    std::optional<PhaseAmps> measured;
    PhaseAmps effective{};  // the measurement, else own + children
    PhaseAmps children{};   // effective currents of the distributors directly below
    bool childrenMeasured = false;
    double unknownPhase = 0;
    std::int64_t missingPower = 0;

    // The measured current not explained by the distributors below (never negative); none
    // without a measurement.
    std::optional<PhaseAmps> rest() const;
    // "gemessen", "teilweise gemessen" or "berechnet".
    std::string sourceLabel() const;
};

}  // namespace qv
