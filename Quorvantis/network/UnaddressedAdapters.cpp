#include "Quorvantis/network/UnaddressedAdapters.h"

#include <filesystem>
#include <unistd.h>

namespace qv::unaddressed {

std::vector<NetInterface::Adapter> filter(const std::vector<NetInterface::Adapter>& all,
                                          const std::set<std::string>& known) {
    std::vector<NetInterface::Adapter> result;
    for (const auto& adapter : all) {
        if (adapter.ipv4 || known.count(adapter.device)) continue;
        const bool thunderbolt = adapter.name.rfind("Thunderbolt", 0) == 0;
        if (!adapter.linkActive && !adapter.vlanTag && thunderbolt) continue;
        result.push_back(adapter);
    }
    return result;
}

std::vector<NetInterface::Adapter> search(const std::set<std::string>& known) {
    return filter(NetInterface::allAdapters(), known);
}

std::string stateText(const NetInterface::Adapter& adapter) {
    if (!adapter.vlanTag)
        return adapter.device + (adapter.linkActive ? " · Kabel steckt, aber keine IP-Adresse" : " · kein Link");
    if (adapter.parentLinkActive.value_or(true))
        return adapter.device + " · VLAN ohne IP-Adresse – feste IP im VLAN-Netz vergeben";
    return adapter.device + " · kein Kabel am Träger " + adapter.vlanParent;
}

bool showsHint(const std::vector<NetInterface::Adapter>& adapters) {
    for (const auto& adapter : adapters)
        if (adapter.linkActive || adapter.vlanTag) return true;
    return false;
}

std::optional<std::string> settingsProgram(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const auto end = colon == std::string_view::npos ? path.size() : colon;
        const std::string folder(path.substr(start, end - start));
        if (!folder.empty()) {
            const auto candidate = std::filesystem::path(folder) / "nm-connection-editor";
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace qv::unaddressed
