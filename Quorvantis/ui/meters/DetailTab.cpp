#include "Quorvantis/ui/meters/DetailTab.h"

#include <nlohmann/json.hpp>

#include "platform/UserDefaults.h"

namespace qv {

std::string_view DetailTabs::title(DetailTab tab) {
    switch (tab) {
    case DetailTab::live: return "Live";
    case DetailTab::overview: return "\u00DCbersicht";
    case DetailTab::table: return "Tabelle";
    case DetailTab::chart: return "Diagramm";
    case DetailTab::starpoint: return "Sternpunkt";
    case DetailTab::alarms: return "Alarme";
    case DetailTab::memory: return "Speicher";
    case DetailTab::registers: return "Register";
    }
    return "";
}

std::optional<DetailTab> DetailTabs::fromTitle(std::string_view text) {
    for (const auto tab : all)
        if (title(tab) == text) return tab;
    return std::nullopt;
}

DetailTab DetailTabs::stored() {
    const auto value = UserDefaults::standard().get(settingKey);
    if (!value || !value->is_string()) return DetailTab::overview;
    return fromTitle(value->get<std::string>()).value_or(DetailTab::overview);
}

void DetailTabs::store(DetailTab tab) { UserDefaults::standard().set(settingKey, std::string(title(tab))); }

std::vector<DetailTab> DetailTabs::offered(bool clientMode) {
    std::vector<DetailTab> tabs;
    for (const auto tab : all)
        if (!(clientMode && tab == DetailTab::memory)) tabs.push_back(tab);
    return tabs;
}

}  // namespace qv
