#pragma once
// The switch map as far as the health checks need it: for every configured switch with a topology
// reading, its ports with the switch each uplink port leads to and the devices learned on the other
// ports (MAC address, the address this computer knows for it, the configured name).
//
//   NetworkMap map(config.devices, monitor.topologies(), NetworkMap::readARP());
//   for (const auto& sw : map.switches)
//       for (const auto& port : sw.ports)
//           if (!port.uplink) for (const auto& a : port.attached) use(a.ip);
//
// A port leads to another switch when that switch's own MAC address is learned on it, or when its
// LLDP neighbour names that switch (management address or system name).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/snmpdevices/SwitchTopology.h"
#include "Quorvantis/network/NetConfig.h"

namespace qv {

struct NetworkMap {
    struct Attached {
        std::string mac;
        std::optional<std::string> ip;
        std::string name;
        bool operator==(const Attached&) const = default;
    };
    struct Port {
        std::int64_t ifIndex = 0;
        std::optional<std::string> uplink;  // the switch this port leads to
        std::vector<Attached> attached;     // in MAC order
        bool operator==(const Port&) const = default;
    };
    struct Switch {
        std::string id;
        std::vector<Port> ports;  // by interface index
        bool operator==(const Switch&) const = default;
    };

    std::vector<Switch> switches;  // configuration order

    // `topologies` by device id; `ipByMAC` upper-case MAC text -> IPv4 address.
    NetworkMap(const std::vector<NetDevice>& devices, const std::map<std::string, SwitchTopology>& topologies,
               const std::map<std::string, std::string>& ipByMAC);

    // The kernel's neighbour table (/proc/net/arp): complete entries only, MAC upper-case.
    static std::map<std::string, std::string> readARP();
    static std::map<std::string, std::string> parseARP(const std::string& text);
};

}  // namespace qv
