#include "Quorvantis/dashboards/DashboardWidget.h"

#include "Quorvantis/base/JSONUUID.h"
#include "Quorvantis/base/UUIDText.h"

namespace qv {

namespace {

using W = DashboardWidget;
constexpr auto strict = JSONFieldRule::strict;

// Missing or null keys keep the defaults of a new widget of the kind; a key of the wrong type makes
// the widget unreadable.
const JSONFields<DashboardWidget> widgetFields{
    {"id", &W::id, JSONUUID{}, strict},
    {"kind", &W::kind, JSONEnum<WidgetKind>(WidgetKindInfo::allCases(),
                                            [](WidgetKind kind) { return WidgetKindInfo::of(kind).rawValue; }),
     JSONFieldRule::required},
    {"deviceID", &W::deviceID, JSONUUID{}, strict},
    {"measurement", &W::measurement, strict},
    {"width", &W::width, strict},
    {"height", &W::height, strict},
    {"chartWindow", &W::chartWindow, strict},
    {"netDeviceID", &W::netDeviceID, JSONUUID{}, strict},
    {"siteID", &W::siteID, JSONUUID{}, strict},
};

}  // namespace

DashboardWidget DashboardWidget::make(WidgetKind kind) {
    DashboardWidget w;
    w.id = UUIDText::random();
    w.kind = kind;
    const auto size = WidgetKindInfo::of(kind).defaultSize;
    w.width = size.first;
    w.height = size.second;
    return w;
}

nlohmann::ordered_json DashboardWidget::toJSON() const { return widgetFields.write(*this); }

std::optional<DashboardWidget> DashboardWidget::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    // The kind chooses the defaults (size) of the members left out.
    const auto kind = json.find("kind");
    if (kind == json.end() || !kind->is_string()) return std::nullopt;
    const auto known = WidgetKindInfo::fromRaw(kind->get_ref<const std::string&>());
    if (!known) return std::nullopt;
    DashboardWidget widget = make(*known);
    JSONReadReport report;
    if (!widgetFields.readInto(json, widget, report)) return std::nullopt;
    return widget;
}

}  // namespace qv
