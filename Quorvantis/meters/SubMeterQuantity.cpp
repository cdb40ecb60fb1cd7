#include "Quorvantis/meters/SubMeterQuantity.h"

namespace qv {

namespace {

struct SubMeterQuantityRow {
    std::string_view label;
    int address;
    std::string_view unit;
};

// In the order of the enumeration.
constexpr std::array<SubMeterQuantityRow, 5> subMeterQuantityRows{{
    {"Wirkenergie bezogen", 19068, "Wh"},
    {"Wirkenergie geliefert", 19076, "Wh"},
    {"Wirkenergie (Saldo)", 19060, "Wh"},
    {"Blindenergie induktiv", 19100, "varh"},
    {"Scheinenergie", 19084, "VAh"},
}};

const SubMeterQuantityRow& subMeterRow(SubMeterQuantity quantity) {
    return subMeterQuantityRows[static_cast<std::size_t>(quantity)];
}

}  // namespace

std::string_view subMeterLabel(SubMeterQuantity quantity) { return subMeterRow(quantity).label; }

std::optional<SubMeterQuantity> subMeterQuantity(std::string_view label) {
    for (const auto quantity : allSubMeterQuantities)
        if (subMeterRow(quantity).label == label) return quantity;
    return std::nullopt;
}

int subMeterAddress(SubMeterQuantity quantity) { return subMeterRow(quantity).address; }

std::string_view subMeterUnit(SubMeterQuantity quantity) { return subMeterRow(quantity).unit; }

}  // namespace qv
