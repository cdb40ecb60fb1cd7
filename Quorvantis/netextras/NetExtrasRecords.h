#pragma once
// What the watches of the show network beyond DMX find, as plain values: the Art-Net controllers
// that poll, the PTP domains with their clocks, the IGMP watch of each adapter, the ARP table and
// the addresses that more than one device claims. The network monitor does not collect them yet;
// `NetExtrasSnapshot` is the one bundle in which the views receive them, empty until it does.
//
//   PTPDomainState domain{2, "0", {{"00:1d:c1:ff:fe:12:34:56", "00:1d:c1:ff:fe:12:34:56", seen}}};
//   domain.label();              // "PTPv2 · 0"
//   domain.grandmasters(now);    // the grandmasters heard in the last 6 seconds
#include "platform/Clock.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {

// A sender of ArtPoll seen on the network.
struct ArtControllerState {
    std::string ip;
    std::string name;  // the name known for the address, else the address
    Clock::WallTime lastSeen;
    std::string interface;  // label of the adapter it was heard on
    int pollsPerMinute = 0;
    bool operator==(const ArtControllerState&) const = default;
};

struct PTPClock {
    std::string identity;
    std::string grandmaster;  // the grandmaster identity this clock announces
    Clock::WallTime lastSeen;
    bool operator==(const PTPClock&) const = default;
};

struct PTPDomainState {
    int version = 2;  // 1 or 2
    std::string domain;
    std::vector<PTPClock> clocks;
    bool operator==(const PTPDomainState&) const = default;

    // The distinct grandmaster identities of the clocks heard less than 6 s before `now`, ascending as text.
    std::vector<std::string> grandmasters(Clock::WallTime now) const;
    // "PTPv1 (Dante) · <domain>" for version 1, else "PTPv2 · <domain>".
    std::string label() const;
};

struct IGMPInterfaceState {
    struct Querier {
        int version = 2;
        Clock::WallTime lastSeen;
        bool operator==(const Querier&) const = default;
    };
    std::string interface;  // adapter name
    std::string displayName;
    Clock::WallTime captureStart;
    std::optional<std::string> error;  // listening on the adapter failed
    std::map<std::string, Querier> queriers;  // querier address -> version and last sighting
    std::set<std::string> groups;
    bool operator==(const IGMPInterfaceState&) const = default;
};

struct ARPEntry {
    std::string ip;
    std::string mac;
    bool operator==(const ARPEntry&) const = default;
};

struct IPConflict {
    std::string ip;
    std::vector<std::string> macs;
    Clock::WallTime since;
    std::string segment;  // may be empty
    bool operator==(const IPConflict&) const = default;

    // The address, followed by " (<segment>)" when there is a segment.
    std::string label() const;
};

// The MAC address a PTP clock identity carries: eight parts with FF:FE in the middle lose those
// two, six parts stay; upper case. None for any other form.
std::optional<std::string> ptpIdentityMAC(const std::string& identity);

// The readable name of a PTP clock: when the ARP table knows the identity's MAC address, the name
// of that entry's address ("<name> · <identity>"); otherwise the identity unchanged.
std::string ptpClockName(const std::string& identity, const std::vector<ARPEntry>& arpTable,
                         const std::function<std::string(const std::string& ip)>& nameForIP);

struct NetExtrasSnapshot {
    std::vector<ArtControllerState> artControllers;
    std::vector<PTPDomainState> ptpDomains;
    std::vector<IGMPInterfaceState> igmp;
    std::vector<ARPEntry> arpTable;
    std::vector<IPConflict> ipConflicts;
    std::set<std::string> netFlags;  // keys of the raised conditions, e.g. "igmp/eth1"
    bool captureFailed = false;
};

}  // namespace qv
