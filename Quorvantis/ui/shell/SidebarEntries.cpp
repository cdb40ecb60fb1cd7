#include "Quorvantis/ui/shell/SidebarEntries.h"

#include "Quorvantis/meters/DeviceStore.h"

namespace qv {

std::string SidebarEntry::key() const {
    switch (kind) {
    case Kind::meter: return "meter:" + meterID.value_or("");
    case Kind::settings: return "settings";
    case Kind::area: break;
    }
    return "area:" + title;
}

const std::vector<std::string>& SidebarEntries::areas() {
    static const std::vector<std::string> list = {
        "\u00DCbersicht", "Probleme", "Schwachstellen", "Alle Standorte", "Strom", "Licht", "Netzwerk", "Patch",
        "Ger\u00E4te-Suche", "Einsatz & Bericht", "Showprofile", "Simulatoren",
    };
    return list;
}

std::vector<SidebarEntry> SidebarEntries::of(const DeviceStore& store) {
    std::vector<SidebarEntry> entries;
    for (const auto& area : areas()) {
        entries.push_back({SidebarEntry::Kind::area, area, std::nullopt});
        if (area != powerArea) continue;
        for (const auto& device : store.devices())
            entries.push_back({SidebarEntry::Kind::meter, device.name, device.id});
    }
    entries.push_back({SidebarEntry::Kind::settings, settingsTitle, std::nullopt});
    return entries;
}

}  // namespace qv
