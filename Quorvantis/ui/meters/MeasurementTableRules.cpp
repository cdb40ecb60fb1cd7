#include "Quorvantis/ui/meters/MeasurementTableRules.h"

#include <unicode/unistr.h>

#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"
#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/UndeliveredValues.h"

namespace qv::measurementtable {

namespace {
icu::UnicodeString tableSearchLowered(std::string_view text) {
    auto out = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    out.toLower(AppLocale::current());
    return out;
}
}  // namespace

std::vector<std::string> columnTitles() { return {"Register", "Messwert", "Aktuell", "Min", "Max", "Diagramm"}; }

std::vector<MeasuredValue> rows(std::string_view search) {
    const auto& all = JanitzaRegisterMap::all();
    if (search.empty()) return all;
    const auto wanted = tableSearchLowered(search);
    std::vector<MeasuredValue> out;
    for (const auto& row : all) {
        if (tableSearchLowered(row.name()).indexOf(wanted) >= 0 ||
            std::to_string(row.address).find(search) != std::string::npos)
            out.push_back(row);
    }
    return out;
}

std::string cell(const MeasuredValue& row, const MeterValues& values) {
    const auto found = values.find(row.address);
    if (found == values.end()) return "";
    return ValueFormatter::string(found->second, row.unit, row.channel);
}

std::string copyText(const std::vector<MeasuredValue>& rows, const MeterValues& values, const std::set<int>& notDelivered) {
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += '\n';
        out += std::to_string(row.address) + '\t' + row.name() + '\t';
        if (notDelivered.count(row.address)) {
            out += UndeliveredValues::label;
        } else {
            const auto found = values.find(row.address);
            out += ValueFormatter::string(found == values.end() ? std::nullopt : std::optional<double>(found->second),
                                          row.unit, row.channel);
        }
    }
    return out;
}

std::optional<std::string> offlineLabel(const std::optional<std::string>& offlineText, bool hasValues) {
    if (!offlineText || !hasValues) return std::nullopt;
    return *offlineText + " – „Aktuell“ grau = letzter Wert";
}

}  // namespace qv::measurementtable
