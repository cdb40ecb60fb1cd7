#pragma once
// What the measurement overview of a meter shows, as plain functions: its cards and their symbols,
// the rows of the energy card and their short labels, the colours of a row by alarm and selection,
// the tooltips, and the placeholder panel while the meter holds no values.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/meters/MeterStatus.h"
#include "core/meters/MeasuredValue.h"

namespace qv {

namespace overview {

// The groups that get a card of their own, in order (11), and the energy groups of the energy card (5).
const std::vector<MeasureGroup>& cardGroups();
const std::vector<MeasureGroup>& energyGroups();
inline constexpr const char* gridTitle = "Netz";
inline constexpr const char* gridIcon = "waveform.path";
inline constexpr const char* energyTitle = "Energiezähler \u03A3";
inline constexpr const char* energyIcon = "gauge.with.dots.needle.67percent";
inline constexpr const char* hint = "Klicke auf einen Messwert, um ihn im Diagramm anzuzeigen.";

// The card symbol of a group ("bolt", "waveform", ...; "circle" for the others).
std::string_view icon(MeasureGroup group);
// The energy card's rows: per energy group its first value on the channel "Σ".
std::vector<MeasuredValue> energyValues();
// The short label of a row in the energy card: "Bezug", "Lieferung", ...; else the group's title.
std::string groupLabel(MeasureGroup group);

// The row's background: an active rule wins over the selection.
enum class RowTint { clear, selected, warning, alarm };
RowTint rowTint(std::optional<AlarmSeverity> alarm, bool selected);
// The value text's colour: orange for a warning, red for an alarm, else the primary colour.
enum class ValueTint { primary, orange, red };
ValueTint valueTint(std::optional<AlarmSeverity> alarm);

// "Wirkleistung Σ · Register 19026".
std::string rowToolTip(const MeasuredValue& value);
// "<name>: vom Messgerät nicht geliefert", a line break and the reason.
std::string missingToolTip(const MeasuredValue& value);

// The selection after a click on the row: out when in, in when out.
std::set<int> toggled(std::set<int> selection, int address);

// The panel over the overview while the meter holds no values, by status.
struct Placeholder {
    std::string symbol;         // empty: none
    std::string title;          // "Nicht verbunden", "Verbinde mit … …", the error's text
    std::string note;           // "Neuer Versuch läuft automatisch …"
    bool connectButton = false;  // "Verbinden"
    bool progress = false;
};
Placeholder placeholder(const MeterStatus& status, const std::string& connectionSummary);

}  // namespace overview

}  // namespace qv
