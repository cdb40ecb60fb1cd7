#include "Quorvantis/dashboards/Dashboard.h"

#include "Quorvantis/base/JSONUUID.h"
#include "Quorvantis/base/UUIDText.h"

namespace qv {

namespace {

// The widgets follow these members; they are read one by one and kept as stored when unreadable.
const JSONFields<Dashboard> dashboardFields{
    {"id", &Dashboard::id, JSONUUID{}, JSONFieldRule::strict},
    {"name", &Dashboard::name, JSONFieldRule::strict},
    {"deviceIDs", &Dashboard::deviceIDs, JSONUUID{}, JSONFieldRule::strict},
};

}  // namespace

nlohmann::ordered_json Dashboard::toJSON() const {
    auto json = dashboardFields.write(*this);
    auto list = nlohmann::ordered_json::array();
    for (const auto& w : widgets) list.push_back(w.toJSON());
    for (const auto& raw : unreadableWidgets) list.push_back(nlohmann::ordered_json::parse(raw.dump()));
    json["widgets"] = std::move(list);
    return json;
}

std::optional<Dashboard> Dashboard::fromJSON(const nlohmann::json& json) {
    Dashboard d;
    d.id = UUIDText::random();
    d.name = "Dashboard";
    JSONReadReport report;
    if (!dashboardFields.readInto(json, d, report)) return std::nullopt;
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
