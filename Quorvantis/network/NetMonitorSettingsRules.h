#pragma once
// What the network monitor's settings form shows and writes: its rows top to bottom (pickers with
// their fixed choices and labels, switches, the sACN text field and the notes), which field of a
// NetConfig each control edits, and what submitting the sACN field sets off. The form widgets only
// lay these rows out; every edit goes through withValue/withFlag/withSACNUniverses on a copy of
// the monitor's configuration, which the monitor then stores.
//
//   for (const auto& row : NetMonitorSettingsRules::rows(ClientMode::active())) add(row);
//   net.setConfig(NetMonitorSettingsRules::withValue(net.config(), NetSettingsField::pingInterval, 0.5));
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct NetConfig;

// The fields of NetConfig that the form edits.
enum class NetSettingsField {
    pingInterval,
    offlineAfter,
    snmpInterval,
    snmpAutoLighting,
    snmpAll,
    artPollInterval,
    sacnUniverses,
    tempLimit,
    fanMinRPM,
    artnetSubscribe,
    alarmNewDevices,
    notify,
    autoStart,
};

struct NetSettingsChoice {
    double value = 0;
    std::string label;
    bool operator==(const NetSettingsChoice&) const = default;
};

struct NetSettingsRow {
    enum class Kind { picker, toggle, text, note };
    Kind kind = Kind::note;
    std::string label;                        // the control's label, or the note's text
    std::optional<NetSettingsField> field;    // none for a note
    std::vector<NetSettingsChoice> choices;   // pickers only
};

// What submitting the sACN field (Return) sets off.
enum class NetSettingsSubmit {
    sendRestart,     // client: "net.restart" to the server, nothing locally
    restartLocally,  // the monitor runs: stop and start once, so the new universes are joined
    nothing,         // stopped: the list is used at the next start
};

namespace NetMonitorSettingsRules {

// All rows of the form, top to bottom; the Art-Net receiver note names the server on a client.
std::vector<NetSettingsRow> rows(bool client);
// The note under the Art-Net receiver switch.
std::string artnetSubscribeNote(bool client);

// The numeric value of a picker field, and a copy of the configuration with it changed.
double value(const NetConfig& config, NetSettingsField field);
NetConfig withValue(NetConfig config, NetSettingsField field, double value);
// The same for the switches.
bool flag(const NetConfig& config, NetSettingsField field);
NetConfig withFlag(NetConfig config, NetSettingsField field, bool on);
NetConfig withSACNUniverses(NetConfig config, std::string text);

// The index of the choice that equals the stored value; none when the stored value is none of the
// choices (an older configuration), which leaves the picker without selection.
std::optional<std::size_t> selectedChoice(const NetSettingsRow& row, const NetConfig& config);

NetSettingsSubmit onSACNSubmit(bool client, bool running);

}  // namespace NetMonitorSettingsRules

}  // namespace qv
