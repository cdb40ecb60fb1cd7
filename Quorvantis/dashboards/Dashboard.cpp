#include "Quorvantis/dashboards/Dashboard.h"

#include "Quorvantis/alarms/UUIDText.h"

namespace qv {

nlohmann::ordered_json Dashboard::toJSON() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name;
    json["deviceIDs"] = deviceIDs;
    auto list = nlohmann::ordered_json::array();
    for (const auto& w : widgets) list.push_back(w.toJSON());
    for (const auto& raw : unreadableWidgets) list.push_back(nlohmann::ordered_json::parse(raw.dump()));
    json["widgets"] = std::move(list);
    return json;
}

std::optional<Dashboard> Dashboard::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    Dashboard d;
    d.id = UUIDText::random();
    d.name = "Dashboard";
    if (const auto it = json.find("id"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        auto id = UUIDText::canonical(it->get_ref<const std::string&>());
        if (!id) return std::nullopt;
        d.id = *id;
    }
    if (const auto it = json.find("name"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        d.name = it->get<std::string>();
    }
    if (const auto it = json.find("deviceIDs"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& item : *it) {
            if (!item.is_string()) return std::nullopt;
            auto id = UUIDText::canonical(item.get_ref<const std::string&>());
            if (!id) return std::nullopt;
            d.deviceIDs.push_back(*id);
        }
    }
    const auto widgets = json.find("widgets");
    if (widgets == json.end() || !widgets->is_array()) return std::nullopt;
    for (const auto& item : *widgets) {
        if (auto w = DashboardWidget::fromJSON(item)) {
            d.widgets.push_back(std::move(*w));
        } else {
            d.unreadableWidgets.push_back(item);
        }
    }
    return d;
}

Dashboard Dashboard::makeDefault(const std::string& name, const std::vector<std::string>& devices, bool network) {
    Dashboard d;
    d.id = UUIDText::random();
    d.name = name;
    d.deviceIDs = devices;
    auto add = [&](WidgetKind kind, std::optional<std::string> device = std::nullopt,
                   std::optional<std::int64_t> measurement = std::nullopt) {
        auto w = DashboardWidget::make(kind);
        w.deviceID = std::move(device);
        w.measurement = measurement;
        d.widgets.push_back(std::move(w));
    };
    if (network) add(WidgetKind::systemOverview);
    if (devices.size() > 1) {
        add(WidgetKind::total, std::nullopt, 19026);
        add(WidgetKind::comparison);
    }
    for (const auto& device : devices) add(WidgetKind::deviceCard, device);
    if (devices.size() == 1) {
        add(WidgetKind::phaseMatrix, devices.front());
        add(WidgetKind::phasor, devices.front());
        add(WidgetKind::chart, devices.front(), 19026);
    }
    if (network) {
        add(WidgetKind::netDevices);
        add(WidgetKind::netUPS);
        add(WidgetKind::netUniverses);
        add(WidgetKind::netEvents);
    }
    return d;
}

}  // namespace qv
