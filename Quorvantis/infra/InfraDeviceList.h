#pragma once
// What the list page of one infrastructure category shows: its devices in order, the summary line
// above them and the texts of the empty page. Worked out anew from the monitor at every refresh.
//
//   auto devices = qv::InfraDeviceList::devices(InfraCategory::Case::switches, net);
//   summary->setText(q(qv::InfraDeviceList::summary(InfraCategory::Case::switches, devices, net)));
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/infra/InfraCategory.h"

namespace qv {

class NetworkMonitor;

struct InfraDeviceList {
    // The configured devices of the category (monitored or not), leaving out an address the
    // monitor groups under another configured device, sorted by name without regard to case, then
    // by IPv4 address as a number (a text that is no dotted address counts as 0).
    static std::vector<NetDevice> devices(InfraCategory category, const NetworkMonitor& net);
    // The categories the infrastructure hub offers, in order: switches always, each other one
    // when at least one configured device falls into exactly it.
    static std::vector<InfraCategory> presentCategories(const NetworkMonitor& net);
    // "<n> <title> · <online> erreichbar · <with SNMP> mit SNMP".
    static std::string summary(InfraCategory category, const std::vector<NetDevice>& devices,
                               const NetworkMonitor& net);
    // The empty page: "Keine <title>" and its description.
    static std::string emptyTitle(InfraCategory category);
    static std::string emptyDescription(InfraCategory category);
    static constexpr const char* emptySymbol = "network";
};

}  // namespace qv
