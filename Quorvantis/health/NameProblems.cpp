#include "Quorvantis/health/NameProblems.h"

#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {

ProblemCall NameProblems::duplicateName(const std::string& nameKey, std::function<std::string()> conflictText) {
    ProblemCall call;
    call.key = "name/dup/" + nameKey;
    call.active = true;
    call.name = "Gerätenamen";
    if (conflictText) call.text = std::move(conflictText);
    call.severity = NetSeverity::info;
    return call;
}

ProblemCall NameProblems::changingNames(const ProblemDevice& device, std::vector<std::string> names) {
    ProblemCall call;
    call.key = "name/conflict/" + device.id;
    call.active = names.size() > 1;
    call.device = device;
    call.text = [names = std::move(names)] {
        std::vector<std::string> quoted;
        for (const auto& name : names) quoted.push_back("\u201E" + name + "\u201C");
        return "Name uneinheitlich \u2013 IP-Konflikt? Gemeldet: " + ProblemNumbers::join(quoted, ", ");
    };
    call.severity = NetSeverity::info;
    return call;
}

ProblemCall NameProblems::adapterOverlap(std::vector<AdapterOverlap> pairs) {
    ProblemCall call;
    call.key = "net/adapter-overlap";
    call.active = !pairs.empty();
    call.name = "Rechner-Adapter";
    call.text = [pairs = std::move(pairs)] {
        std::vector<std::string> entries;
        for (const auto& pair : pairs)
            entries.push_back(pair.first + " \u2194 " + pair.second + " im selben Subnetz (" + pair.subnet + ")");
        return "Gleiches Subnetz: " + ProblemNumbers::join(entries, "; ");
    };
    call.severity = NetSeverity::warning;
    return call;
}

ProblemCall NameProblems::adapterMultipleAddresses(std::vector<AdapterAddresses> adapters) {
    ProblemCall call;
    call.key = "net/adapter-multi-ip";
    call.active = !adapters.empty();
    call.name = "Rechner-Adapter";
    call.text = [adapters = std::move(adapters)] {
        std::vector<std::string> entries;
        for (const auto& adapter : adapters)
            entries.push_back(adapter.displayName + " hat " + std::to_string(adapter.addresses.size()) +
                              " Adressen im selben Netz (" + ProblemNumbers::join(adapter.addresses, ", ") +
                              ") \u2013 Quorvantis nutzt " + adapter.address +
                              ". Meist ein doppelter Dienst in den Systemeinstellungen \u2192 Netzwerk (z. B. "
                              "zusätzlich per DHCP); überzählige Dienste entfernen oder deaktivieren.");
        return ProblemNumbers::join(entries, "; ");
    };
    call.severity = NetSeverity::info;
    return call;
}

}  // namespace qv
