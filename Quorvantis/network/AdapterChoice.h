#pragma once
// The adapter panel's working copy of the monitor's adapter choice: which adapters are ticked,
// their roles, labels, IGMP marks and, per lighting protocol, the lighting adapters that read it.
// It is filled from the configuration when the panel opens, edited freely, and only written back
// by applied(), so that cancelling drops every edit.
//
//   auto choice = AdapterChoice::load(net.config(), net.activeInterfaces());
//   choice.setRole("eth1", AdapterRole::lighting);
//   net.setConfig(choice.applied(net.config(), net.interfaces()));
#include <map>
#include <set>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/NetConfig.h"
#include "Quorvantis/network/UniverseRecords.h"

namespace qv {

struct AdapterChoice {
    std::set<std::string> selected;
    std::map<std::string, AdapterRole> roles;  // no entry: AdapterRole::all
    std::map<std::string, std::string> labels;
    std::map<std::string, std::set<std::string>> protos;  // protocol raw value -> adapter names; no entry: all
    std::set<std::string> igmpExpected;

    // The ticks are the adapters in use; stored role titles that name no role are dropped.
    static AdapterChoice load(const NetConfig& config, const std::vector<NetInterface>& active);

    AdapterRole roleOf(const std::string& name) const;
    // A role that takes part in lighting (all or lighting), ticked or not.
    bool hasLightingRole(const std::string& name) const;
    // The ticked adapters with a lighting role, in the order of `interfaces`.
    std::vector<std::string> lightingAdapters(const std::vector<NetInterface>& interfaces) const;
    bool readsProtocol(const std::string& name, LightProtocol protocol) const;

    void setTicked(const std::string& name, bool on);
    void setRole(const std::string& name, AdapterRole role);
    void setLabel(const std::string& name, std::string label);
    void setIGMPExpected(const std::string& name, bool on);
    // A protocol without entry first becomes the set of the current lighting adapters.
    void setReadsProtocol(const std::string& name, LightProtocol protocol, bool on,
                          const std::vector<NetInterface>& interfaces);
    // Every adapter that is neither point-to-point nor automatically excluded; nothing else.
    void tickAllWired(const std::vector<NetInterface>& interfaces);

    // `base` with the five adapter fields replaced by this choice.
    NetConfig applied(NetConfig base, const std::vector<NetInterface>& interfaces) const;
};

}  // namespace qv
