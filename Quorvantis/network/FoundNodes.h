#pragma once
// The Art-Net nodes heard on the network that are not monitored yet, and how ticked ones become
// monitored devices. A node is known by its address throughout; ticks of nodes that are no longer
// candidates count for nothing.
//
//   auto candidates = FoundNodes::candidates(net);
//   picked = FoundNodes::allPicked(candidates, true);
//   FoundNodes::add(net, picked);    // one new monitored device per ticked node
#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qv {

class NetworkMonitor;

namespace FoundNodes {

// The nodes, in their order, whose address `isMonitored` does not know.
std::vector<ArtNodeState> candidates(const std::vector<ArtNodeState>& nodes,
                                     const std::function<bool(const std::string& ip)>& isMonitored);
std::vector<ArtNodeState> candidates(const NetworkMonitor& net);

// The ticked candidates, in candidate order.
std::vector<ArtNodeState> ticked(const std::vector<ArtNodeState>& candidates, const std::set<std::string>& picked);
// "Alle" is on: at least one candidate and every one ticked.
bool allTicked(const std::vector<ArtNodeState>& candidates, const std::set<std::string>& picked);
// The ticks after switching "Alle": every candidate's address, or none.
std::set<std::string> allPicked(const std::vector<ArtNodeState>& candidates, bool on);

// "Gefundene Art-Net-Nodes (<n>, noch nicht in der Überwachung)".
std::string title(std::size_t candidates);
// "<n> ausgewählte überwachen".
std::string addTitle(std::size_t ticked);

// The monitored device a node becomes: a new id, named after its short name (its address when that
// is empty), role node, everything else at the defaults of a new device.
NetDevice device(const ArtNodeState& node);

// Hands one new device per ticked candidate to the monitor, in candidate order; returns them.
std::vector<NetDevice> add(NetworkMonitor& net, const std::set<std::string>& picked);

}  // namespace FoundNodes

}  // namespace qv
