#pragma once
// The energy counter a sub-meter follows. Its label is also its stored and transmitted form; the
// order of `all` is the order of a picker.
//
//   auto q = qv::subMeterQuantity("Wirkenergie bezogen");  // SubMeterQuantity::activeImport
//   subMeterAddress(*q);                                    // 19068, the "Σ" counter in Wh
#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class SubMeterQuantity { activeImport, activeExport, activeNet, reactiveInd, apparent };

inline constexpr std::array<SubMeterQuantity, 5> allSubMeterQuantities = {
    SubMeterQuantity::activeImport, SubMeterQuantity::activeExport, SubMeterQuantity::activeNet,
    SubMeterQuantity::reactiveInd, SubMeterQuantity::apparent};

// "Wirkenergie bezogen", "Wirkenergie geliefert", "Wirkenergie (Saldo)", "Blindenergie induktiv", "Scheinenergie".
std::string_view subMeterLabel(SubMeterQuantity quantity);
// The quantity of a label; none for any other text (compared exactly).
std::optional<SubMeterQuantity> subMeterQuantity(std::string_view label);
// The register address under which the meter's monitor publishes the counter.
int subMeterAddress(SubMeterQuantity quantity);
// "Wh", "varh" or "VAh".
std::string_view subMeterUnit(SubMeterQuantity quantity);

}  // namespace qv
