#include "Quorvantis/dashboards/WidgetKind.h"

namespace qv {

namespace {

constexpr std::array<WidgetKindInfo, 22> table = {{
    {"Gerätekarte", "rectangle.stack", "Status, Leistung, Spannungen, Ströme, Sternpunkt eines Geräts", {1, 2}, true, false, false, false},
    {"Einzelwert", "textformat.123", "Ein Messwert groß mit Mini-Verlauf", {1, 1}, true, true, false, false},
    {"Kennzahlen-Leiste", "rectangle.split.3x1", "Kopfzeile der Live-Seite (P, S, I max, f, cos \u03C6, Sternpunkt, Alarme)", {99, 1}, true, false, false, false},
    {"Phasen-Matrix", "tablecells", "L1/L2/L3/\u03A3 für U, I, P, Q, S, cos \u03C6, THD mit Min/Max", {2, 3}, true, false, false, false},
    {"Min/Max-Tabelle", "arrow.up.arrow.down", "Min/Aktuell/Max mit Zeitpunkt und Reset", {99, 3}, true, false, false, false},
    {"Zeiger / Sternpunkt", "scope", "Zeigerdiagramm mit Sternpunktverschiebung", {1, 2}, true, false, false, false},
    {"Verlauf", "chart.xyaxis.line", "Verlaufskurve einer Messgröße", {2, 1}, true, true, false, false},
    {"Zwischenzähler", "timer", "Energie seit Startzeitpunkt", {1, 1}, true, false, false, false},
    {"Alarme", "bell", "Aktive Alarme und letzte Ereignisse", {1, 2}, true, false, false, false},
    {"Gerätevergleich", "square.split.2x1", "Tabelle: gleiche Werte aller Geräte nebeneinander", {99, 2}, false, false, false, false},
    {"Summe aller Geräte", "sum", "Summe einer Größe über alle Geräte mit Anteil je Gerät", {2, 1}, false, true, false, false},
    {"System-Übersicht", "rectangle.3.group", "Strom, Netzwerk, Universen, Switche, USV und Alarme auf einen Blick", {99, 1}, false, false, false, false},
    {"Netzwerk-Geräte", "network", "Erreichbarkeit aller überwachten Netzwerkgeräte", {2, 2}, false, false, true, true},
    {"DMX-Universen", "square.grid.3x3", "Wer sendet welches Universum, Konflikte", {2, 2}, false, false, true, true},
    {"Switch", "switch.2", "Ports, Durchsatz, Temperatur, PoE, Lüfter eines Switches", {99, 2}, false, false, true, false},
    {"USV", "minus.plus.batteryblock", "Status, Ladung, Restlaufzeit der USVs", {2, 1}, false, false, true, true},
    {"MA-Net", "slider.horizontal.below.rectangle", "Teilnehmer im MA-Net2/3", {2, 2}, false, false, true, false},
    {"Netzwerk-Ereignisse", "list.bullet.rectangle", "Letzte Ausfälle, Konflikte, Warnungen im Netz", {1, 2}, false, false, true, false},
    {"Timecode", "clock", "Art-Net-Timecode groß, läuft/steht", {2, 1}, false, false, true, false},
    {"Takt & Sync", "metronome", "PTP-Grandmaster (Dante/AES67), IGMP-Querier, IP-Konflikte", {2, 1}, false, false, true, false},
    {"Einsatz-Aufzeichnung", "record.circle", "Status der Einsatz-Aufzeichnung", {1, 1}, false, false, false, false},
    {"Standort", "mappin.and.ellipse", "Ein Standort (DC, FOH): Ampel, Strom, USV, Netz, Temperatur", {2, 2}, false, false, false, false},
}};

}  // namespace

const std::array<WidgetKind, 22>& WidgetKindInfo::allCases() {
    static const std::array<WidgetKind, 22> cases = [] {
        std::array<WidgetKind, 22> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<WidgetKind>(i);
        return out;
    }();
    return cases;
}

const WidgetKindInfo& WidgetKindInfo::of(WidgetKind kind) { return table[static_cast<std::size_t>(kind)]; }

std::optional<WidgetKind> WidgetKindInfo::fromRaw(std::string_view text) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].rawValue == text) return static_cast<WidgetKind>(i);
    return std::nullopt;
}

}  // namespace qv
