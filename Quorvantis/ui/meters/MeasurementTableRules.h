#pragma once
// The rules of a meter's value table: which rows a search shows, the copied text, the offline
// label and the value cells' texts.
//
//   auto rows = qv::measurementtable::rows("spannung");   // rows whose name contains "Spannung"
//   auto text = qv::measurementtable::copyText(rows, monitor.values(), monitor.notDelivered());
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/meters/MeasuredValue.h"
#include "core/meters/MeterValues.h"

namespace qv::measurementtable {

inline constexpr const char* searchPlaceholder = "Suchen";
inline constexpr const char* copyTitle = "Kopieren";
inline constexpr const char* copyHelp = "Alle angezeigten Werte als Text kopieren";
inline constexpr const char* resetTitle = "Min/Max zurücksetzen";
inline constexpr const char* notDeliveredText = "nicht geliefert";

// The columns, in order.
std::vector<std::string> columnTitles();

// The register map's rows, in its order, whose name contains the search (ignoring case, German
// rules) or whose address in decimal does; all for an empty search. The search is used as typed.
std::vector<MeasuredValue> rows(std::string_view search);

// A value cell: the formatted value with the row's unit and channel, "" when there is none.
std::string cell(const MeasuredValue& row, const MeterValues& values);

// One line per row: address, tab, name, tab, value (or "vom Messgerät nicht geliefert"); no line
// feed after the last.
std::string copyText(const std::vector<MeasuredValue>& rows, const MeterValues& values, const std::set<int>& notDelivered);

// The orange note of an offline meter that still shows its last values; none while online or
// without values.
std::optional<std::string> offlineLabel(const std::optional<std::string>& offlineText, bool hasValues);

}  // namespace qv::measurementtable
