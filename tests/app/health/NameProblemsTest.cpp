// Problems about names and addresses: every text with the examples of the name and topology checks.
#include <gtest/gtest.h>

#include "Quorvantis/health/NameProblems.h"
#include "app/health/ProblemRows.h"

namespace qv {
namespace {

using testing::sampleDevice;
using S = NetSeverity;

TEST(NameProblemsTest, TextsOfEveryNameProblem) {
    const auto device = sampleDevice("Node FOH");
    const std::string hint =
        ". Meist ein doppelter Dienst in den Systemeinstellungen \u2192 Netzwerk (z. B. zusätzlich per DHCP); "
        "überzählige Dienste entfernen oder deaktivieren.";
    testing::checkRows({
        {"name given twice", NameProblems::duplicateName("dimmerrack", [] { return std::string("composed elsewhere"); }),
         "name/dup/dimmerrack", "Gerätenamen", "composed elsewhere", S::info, 0, 0},
        {"changing names", NameProblems::changingNames(device, {"FOH-Node", "Node 7"}), "name/conflict/" + device.id,
         "Node FOH", "Name uneinheitlich \u2013 IP-Konflikt? Gemeldet: \u201EFOH-Node\u201C, \u201ENode 7\u201C", S::info,
         0, 0},
        {"one name only", NameProblems::changingNames(device, {"FOH-Node"}), "name/conflict/" + device.id, "Node FOH",
         "Name uneinheitlich \u2013 IP-Konflikt? Gemeldet: \u201EFOH-Node\u201C", S::info, 0, 0, std::nullopt, false},
        {"adapters in one subnet", NameProblems::adapterOverlap({{"Ethernet", "USB-LAN", "192.168.1.0/24"}}),
         "net/adapter-overlap", "Rechner-Adapter",
         "Gleiches Subnetz: Ethernet \u2194 USB-LAN im selben Subnetz (192.168.1.0/24)", S::warning, 0, 0},
        {"two overlapping pairs", NameProblems::adapterOverlap({{"A", "B", "10.0.0.0/8"}, {"A", "C", "10.0.0.0/8"}}),
         "net/adapter-overlap", "Rechner-Adapter",
         "Gleiches Subnetz: A \u2194 B im selben Subnetz (10.0.0.0/8); A \u2194 C im selben Subnetz (10.0.0.0/8)",
         S::warning, 0, 0},
        {"adapter with two addresses",
         NameProblems::adapterMultipleAddresses({{"Ethernet", "10.0.0.5", {"10.0.0.5", "10.0.0.6"}}}),
         "net/adapter-multi-ip", "Rechner-Adapter",
         "Ethernet hat 2 Adressen im selben Netz (10.0.0.5, 10.0.0.6) \u2013 Quorvantis nutzt 10.0.0.5" + hint, S::info,
         0, 0},
        {"two such adapters",
         NameProblems::adapterMultipleAddresses({{"A", "10.0.0.5", {"10.0.0.5", "10.0.0.6"}},
                                                 {"B", "10.1.0.5", {"10.1.0.5", "10.1.0.6", "10.1.0.7"}}}),
         "net/adapter-multi-ip", "Rechner-Adapter",
         "A hat 2 Adressen im selben Netz (10.0.0.5, 10.0.0.6) \u2013 Quorvantis nutzt 10.0.0.5" + hint +
             "; B hat 3 Adressen im selben Netz (10.1.0.5, 10.1.0.6, 10.1.0.7) \u2013 Quorvantis nutzt 10.1.0.5" + hint,
         S::info, 0, 0},
        {"no overlap", NameProblems::adapterOverlap({}), "net/adapter-overlap", "Rechner-Adapter", "Gleiches Subnetz: ",
         S::warning, 0, 0, std::nullopt, false},
    });
}

}  // namespace
}  // namespace qv
