#pragma once
// The built-in catalogue of the kinds of device a show network holds. A monitored device stores only
// the id of its template; the template supplies its role, SNMP switch, outage severity, tighter ping
// limits, usual network and a setup hint. The catalogue is fixed in the program.
#include "Quorvantis/base/NetSeverity.h"
#include "Quorvantis/devicenaming/NetDevice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct DeviceTemplate {
    // Stable key (lower-case words joined by hyphens); other code recognises kinds of device by it.
    std::string id;
    // The heading the template is listed under ("Netzwerk", "Licht", "Audio", ...).
    std::string group;
    std::string name;
    NetDeviceRole role = NetDeviceRole::other;
    bool snmp = false;
    NetSeverity offline = NetSeverity::warning;
    // Ping limits for this kind of device; none means the global limit of the health settings.
    std::optional<double> latencyMs;
    std::optional<double> lossPercent;
    std::string extraOIDs;
    // "MA-Net", "Dante", "Art-Net/sACN", "NDI" or empty.
    std::string vlanHint;
    std::string hint;

    bool operator==(const DeviceTemplate&) const = default;

    // The catalogue in list order, built once on first use.
    static const std::vector<DeviceTemplate>& all();
    // The template with exactly this id (case-sensitive, no trimming); none for an empty or unknown id.
    static const DeviceTemplate* find(std::string_view id);
    // The group names in the order they first occur in the catalogue.
    static std::vector<std::string> groups();
};

}  // namespace qv
