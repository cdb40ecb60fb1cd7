#pragma once
// The rules of the network device table: one row per configured device and per Art-Net node that
// is heard but not configured, what each cell shows (texts, tones, tooltips), the sort order, and
// the actions a row offers (monitoring on/off, taking a heard node over, opening the card).
//
//   auto order = qv::NetDeviceRows::initialOrder();                 // by address, ascending
//   auto rows = qv::NetDeviceRows::make(net, order, qv::clock().now());
//   auto cells = qv::NetDeviceRows::cells(rows, net, qv::clock().now());  // name groups worked out once
//   if (auto entry = qv::NetDeviceRows::monitoringEntry(rows, selectedIDs)) qv::NetDeviceRows::apply(net, *entry);
//
// Rows are built anew from the monitor at every refresh; nothing here keeps state.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "platform/Clock.h"

namespace qv {

class NetworkMonitor;
struct SwitchStatus;

struct NetDeviceRow {
    std::string id;                  // the device id, or the node's address
    std::optional<NetDevice> device;  // a configured device's row
    std::optional<ArtNodeState> node;  // the node at the address or at one of its other addresses
    std::string name;
    std::string ip;
    std::vector<std::string> more;  // other addresses of the same hardware
    int status = 1;                 // 0 offline, 1 no value (a node: not heard recently), 2 online
    double latency = std::numeric_limits<double>::infinity();  // seconds; sort key only
    std::string network;
    std::string version;
    std::uint32_t ipKey = 0;  // the IPv4 address as a number, 0 for anything else
    std::string nameKey;      // the name in lower case

    bool operator==(const NetDeviceRow&) const = default;
};

enum class NetDeviceColumn { status, name, ip, network, version, latency };

struct NetDeviceSort {
    NetDeviceColumn column = NetDeviceColumn::ip;
    bool ascending = true;
    bool operator==(const NetDeviceSort&) const = default;
};
// The first comparator that tells two rows apart decides.
using NetDeviceSortOrder = std::vector<NetDeviceSort>;

enum class NetDeviceTone { primary, secondary, tertiary, green, orange, red };
enum class NetDeviceTextSize { body, caption, caption2 };

// One line of a cell, always plain text.
struct NetDeviceText {
    std::string text;
    NetDeviceTone tone = NetDeviceTone::primary;
    NetDeviceTextSize size = NetDeviceTextSize::body;
    bool monospacedDigits = false;
    bool oneLine = false;
    std::string toolTip;
    bool operator==(const NetDeviceText&) const = default;
};

struct NetDeviceDot {
    NetDeviceTone tone = NetDeviceTone::secondary;
    double opacity = 1.0;
    bool operator==(const NetDeviceDot&) const = default;
};

// Everything one row shows, cell by cell.
struct NetDeviceCells {
    NetDeviceDot dot;
    std::string symbol;             // the role's symbol name
    std::string name;
    bool nameOpensCard = false;     // a configured device: the name is a button
    std::string doubledToolTip;     // not empty: the badge "doppelt" with this tooltip
    std::string longName;           // not empty: the second line of the name cell
    std::string ip;
    std::vector<std::string> moreLines;
    std::string addressToolTip;
    std::string network;
    std::string version;
    NetDeviceText response;
    std::vector<NetDeviceText> details;
    bool isDevice = false;          // row buttons of a device, else the take-over button
    bool operator==(const NetDeviceCells&) const = default;
};

// Device id -> the other configured devices of the same name on other hardware.
using DuplicateNameTable = std::map<std::string, std::vector<NetDevice>>;

struct NetDeviceRows {
    static constexpr const char* badgeText = "doppelt";
    static constexpr const char* emptyTitle = "Keine Geräte";
    static constexpr const char* emptySymbol = "network";
    static constexpr const char* emptyText =
        "Geräte per \u201E+ Gerät\u201C eintragen (Pulte, Switche, RoboSpot \u2026). Art-Net-Nodes erscheinen "
        "automatisch, sobald die Überwachung läuft.";
    static constexpr const char* takeOverText = "Überwachen";
    static constexpr const char* monitorOnText = "Überwachen";
    static constexpr const char* monitorOffText = "Nicht überwachen";

    // By address, ascending.
    static NetDeviceSortOrder initialOrder();
    // A click on a column title: that column decides first, its direction turned round when it
    // already did; the other comparators follow in their order.
    static NetDeviceSortOrder clicked(NetDeviceSortOrder order, NetDeviceColumn column);

    // The rows, sorted by `order`: configured devices in configuration order (a device at another
    // device's secondary address is left out), then the heard nodes nobody configured.
    static std::vector<NetDeviceRow> make(const NetworkMonitor& net, const NetDeviceSortOrder& order,
                                          Clock::WallTime now);
    // Stable: rows that compare equal keep their order.
    static void sort(std::vector<NetDeviceRow>& rows, const NetDeviceSortOrder& order);

    // The console station's version, else the SNMP software, else "FW " and the node firmware.
    static std::string versionText(const NetworkMonitor& net, const std::string& ip, const SwitchStatus* snmp,
                                   const ArtNodeState* node);
    // Heard less than three ArtPoll intervals ago.
    static bool heardRecently(const ArtNodeState& node, double artPollInterval, Clock::WallTime now);

    static NetDeviceDot statusDot(const NetDeviceRow& row, const NetworkMonitor& net, Clock::WallTime now);
    static NetDeviceText response(const NetDeviceRow& row, const NetworkMonitor& net);
    static std::vector<NetDeviceText> details(const NetDeviceRow& row, const NetworkMonitor& net);
    static NetDeviceCells cells(const NetDeviceRow& row, const NetworkMonitor& net, const DuplicateNameTable& doubled,
                                Clock::WallTime now);
    // All rows' cells, the doubled names worked out once.
    static std::vector<NetDeviceCells> cells(const std::vector<NetDeviceRow>& rows, const NetworkMonitor& net,
                                             Clock::WallTime now);

    // The one context-menu entry over the rows with `ids`: switches monitoring of their configured
    // devices on when any is off, else off. None when the rows hold no configured device.
    struct MonitoringEntry {
        std::string title;
        bool monitored = true;
        std::vector<NetDevice> devices;  // already changed
    };
    static std::optional<MonitoringEntry> monitoringEntry(const std::vector<NetDeviceRow>& rows,
                                                          const std::vector<std::string>& ids);
    // Writes each device keeping its live state.
    static void apply(NetworkMonitor& net, const MonitoringEntry& entry);
    // Double-click: the device of the first id's row, when that row is a configured device.
    static std::optional<NetDevice> cardTarget(const std::vector<NetDeviceRow>& rows,
                                               const std::vector<std::string>& ids);
    // A new device taken over from a heard node, handed to the add action.
    static NetDevice takeOver(const ArtNodeState& node);
};

}  // namespace qv
