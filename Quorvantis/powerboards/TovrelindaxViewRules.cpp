#include "Quorvantis/powerboards/TovrelindaxViewRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>


namespace qv::TovrelindaxViewRules {

namespace {

using Tint = TovrelindaxViewTint;

// The non-empty parts joined with " · ".
std::string joinPresent(std::initializer_list<const std::string*> parts) {
    std::string out;
    for (const auto* part : parts) {
        if (part->empty()) continue;
        if (!out.empty()) out += " \u00B7 ";
        out += *part;
    }
    return out;
}

const char* statusWord(Tovrelindax::Status status) {
    using S = Tovrelindax::Status;
    switch (status) {
    case S::notMonitored:
    case S::normal: return "OK";
    case S::under: return "unter Minimum";
    case S::over: return "\u00FCber Maximum";
    case S::hardOver: return "\u00DCberlast";
    case S::notValid: return "ung\u00FCltig";
    case S::critical: return "kritisch";
    }
    return "\u2013";
}

}  // namespace

std::string emptyText(bool monitorRunning) {
    return monitorRunning
               ? "Die App sucht jede Sekunde per IPv6 auf allen Adaptern (wie Brastoke). Verteiler mit dem Show-Netz "
                 "verbinden \u2013 DHCP ist nicht n\u00F6tig, die Suche l\u00E4uft \u00FCber IPv6-Link-Local."
               : "Netzwerk\u00FCberwachung starten \u2013 die Suche l\u00E4uft mit ihr.";
}

double age(const Tovrelindax::Rack& rack, Clock::WallTime now) { return toSeconds(now - rack.lastSeen); }

bool isFresh(const Tovrelindax::Rack& rack, Clock::WallTime now) { return age(rack, now) < 10; }

std::optional<std::string> selection(const std::vector<TovrelindaxStore::RackState>& racks,
                                     const std::string& selectedMac) {
    if (!selectedMac.empty()) return selectedMac;
    if (racks.empty()) return std::nullopt;
    return racks.front().rack.mac;
}

const TovrelindaxStore::RackState* detailRack(const std::vector<TovrelindaxStore::RackState>& racks,
                                              const std::string& selectedMac) {
    for (const auto& state : racks)
        if (state.rack.mac == selectedMac) return &state;
    return racks.empty() ? nullptr : &racks.front();
}

TovrelindaxViewTint rowTint(bool fresh, std::size_t problems) {
    if (!fresh) return Tint::red;
    return problems > 0 ? Tint::orange : Tint::green;
}

std::string rowAddress(const Tovrelindax::Rack& rack) { return joinPresent({&rack.location, &rack.ipv4}); }

std::optional<std::string> rowCurrents(const Tovrelindax::Rack& rack) {
    if (rack.currents.size() < 3) return std::nullopt;
    return fmt::format("{:.0f} / {:.0f} / {:.0f} A", rack.currents[0], rack.currents[1], rack.currents[2]);
}

std::optional<std::string> problemCount(std::size_t problems) {
    if (problems == 0) return std::nullopt;
    return fmt::format("{}{}", problems, problems == 1 ? " Meldung" : " Meldungen");
}

std::string detailSubtitle(const Tovrelindax::Rack& rack) {
    return joinPresent({&rack.location, &rack.stage, &rack.group, &rack.system});
}

std::string addressLine(const Tovrelindax::Rack& rack) {
    return "IPv4 " + rack.ipv4 + " \u00B7 " + rack.interfaceName;
}

std::string firmwareLine(const Tovrelindax::Rack& rack) {
    std::string mac = rack.mac;
    std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "FW " + rack.buildVersion + " \u00B7 MAC " + mac;
}

std::optional<Line> reachability(const TovrelindaxStore::RackState& state, bool fresh, const std::string& lastSeenTime) {
    if (!fresh) return Line{"Nicht erreichbar \u2013 letzte Meldung " + lastSeenTime, "wifi.slash", Tint::red};
    if (state.error) return Line{"Messwerte nicht lesbar: " + *state.error, "exclamationmark.triangle", Tint::orange};
    return std::nullopt;
}

Chip badge(const std::string& title, const Tovrelindax::Named* named, const std::optional<std::string>& fallback) {
    const bool problem = named && Tovrelindax::isProblem(named->monitoring.status);
    const std::string word = named ? statusWord(named->monitoring.status) : fallback.value_or("\u2013");
    return {title + ": " + word, problem ? "exclamationmark.octagon.fill" : "checkmark.circle.fill",
            problem ? Tint::red : Tint::green, problem};
}

Chip chip(const std::string& text, const std::string& symbol, TovrelindaxViewTint tint) {
    return {text, symbol, tint, false};
}

std::vector<Chip> badges(const TovrelindaxStore::RackState& state) {
    const auto& rack = state.rack;
    const auto breaker = [&](const char* key) -> const Tovrelindax::Named* {
        return state.data ? state.data->breaker(key) : nullptr;
    };
    std::optional<std::string> mainFallback;
    if (rack.mccb) mainFallback = *rack.mccb == 1 ? "ein" : "aus";
    std::vector<Chip> out{
        badge("Hauptschalter", breaker("MCCB"), mainFallback),
        badge("Not-Aus", breaker("EmergencyStop"), std::nullopt),
        badge("N-Schutz", breaker("NeutralProtection"), std::nullopt),
        badge("X1 FI", breaker("X1RCD"), std::nullopt),
    };
    out.push_back(chip(rack.temperature ? fmt::format("{:.0f} \u00B0C", *rack.temperature) : "\u2013", "thermometer",
                       rack.temperature && *rack.temperature > 60 ? Tint::orange : Tint::secondary));
    if (rack.onMains)
        out.push_back(chip("Netz", "powerplug", Tint::secondary));
    else
        out.push_back(chip(fmt::format("Akku {} min", rack.remainingOnBattery / 60), "battery.25", Tint::orange));
    if (rack.batteryLevel && *rack.batteryLevel <= 100)
        out.push_back(chip(fmt::format("Akku {} %", *rack.batteryLevel), "battery.100",
                           *rack.batteryLevel > 29 ? Tint::secondary : Tint::orange));
    return out;
}

std::string channelCount(const Tovrelindax::MonitoringData& data) {
    return fmt::format("{} Kan\u00E4le", data.channels.size());
}

std::string channelSum(const Tovrelindax::MonitoringData& data) {
    double sum = 0;
    for (const auto& channel : data.channels)
        if (channel.current.value) sum += *channel.current.value;
    return fmt::format("\u03A3 {:.1f} A", sum);
}

}  // namespace qv::TovrelindaxViewRules
