// VLAN records, their display names, hardware-port display names and the parsers of VLAN listings.
#include "NetCore/interfaces/NetInterface.h"

#include <algorithm>

#include "NetCore/interfaces/InterfaceText.h"

namespace qv {

using namespace interface_text;

std::string NetInterface::VLAN::displayName(const std::string& parentName) const {
    std::string label = parentName;
    if (label.empty()) label = parent;
    if (label.empty()) label = "ohne Träger-Adapter";
    const std::string base = "VLAN " + std::to_string(tag) + " · " + label;

    const std::string own(trimmed(userName));
    if (own.empty() || own == device) return base;
    // A user name that only repeats the tag ("VLAN 30", "vlan30") is not shown twice.
    std::string folded;
    for (char c : own) {
        if (c == ' ') continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (folded == "vlan" + std::to_string(tag)) return base;
    return own + " · " + base;
}

std::string NetInterface::uniqueName(const std::string& device,
                                     const std::map<std::string, std::string>& ports) {
    const auto found = ports.find(device);
    if (found == ports.end()) return device;
    const std::string& label = found->second;
    const auto sharing = std::count_if(ports.begin(), ports.end(),
                                       [&](const auto& entry) { return entry.second == label; });
    return sharing >= 2 ? label + " (" + device + ")" : label;
}

std::map<std::string, NetInterface::VLAN> NetInterface::parseProcVLANs(const std::string& text) {
    std::map<std::string, VLAN> table;
    for (std::string_view line : nonEmptyLines(text)) {
        const auto parts = splitAt(line, "|");
        if (parts.size() != 3) continue;
        const std::string device(trimmed(parts[0]));
        const auto tag = decimalInt(trimmed(parts[1]));
        if (!tag) continue;
        table[device] = VLAN{device, *tag, std::string(trimmed(parts[2])), {}};
    }
    return table;
}

std::map<std::string, NetInterface::VLAN> NetInterface::parseIfconfigVLANs(const std::string& text) {
    std::map<std::string, VLAN> table;
    std::string current;
    for (std::string_view line : nonEmptyLines(text)) {
        const bool indented = line.front() == '\t' || line.front() == ' ';
        const auto colon = line.find(':');
        if (!indented && colon != std::string_view::npos) {
            current = std::string(line.substr(0, colon));
            continue;
        }
        const std::string_view content = trimmed(line);
        if (!startsWith(content, "vlan:")) continue;
        const auto tokens = splitAt(content.substr(5), " ");
        if (tokens.empty()) continue;
        const auto tag = decimalInt(tokens[0]);
        if (!tag) continue;
        std::string parent;
        const auto marker = std::find(tokens.begin(), tokens.end(), std::string_view("interface:"));
        if (marker != tokens.end() && marker + 1 != tokens.end() && *(marker + 1) != "<none>") {
            parent = std::string(*(marker + 1));
        }
        table[current] = VLAN{current, *tag, parent, {}};
    }
    return table;
}

std::map<std::string, std::string> NetInterface::parseVLANNames(const std::string& text) {
    static constexpr std::string_view namePrefix = "VLAN User Defined Name:";
    std::map<std::string, std::string> names;
    std::optional<std::string> pending;
    for (std::string_view raw : nonEmptyLines(text)) {
        const std::string_view line = trimmed(raw);
        if (startsWith(line, namePrefix)) {
            pending = std::string(trimmed(line.substr(namePrefix.size())));
        } else if (startsWith(line, "Device") && line.find(':') != std::string_view::npos) {
            if (pending) names[std::string(trimmed(line.substr(line.rfind(':') + 1)))] = *pending;
            pending.reset();
        }
    }
    return names;
}

}  // namespace qv
