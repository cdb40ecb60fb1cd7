#pragma once
// What the main window's sidebar lists, in order: the fixed areas, one entry per configured meter
// below "Strom", and "Einstellungen" at the end. A plain list, so that its order and contents are
// tested without a window.
#include <optional>
#include <string>
#include <vector>

namespace qv {

class DeviceStore;

struct SidebarEntry {
    enum class Kind { area, meter, settings };

    Kind kind = Kind::area;
    std::string title;                   // the area's name, the meter's name, "Einstellungen"
    std::optional<std::string> meterID;  // meters only

    // Identifies the entry across rebuilds of the list (the selection is kept by it).
    std::string key() const;
    bool operator==(const SidebarEntry&) const = default;
};

class SidebarEntries {
public:
    SidebarEntries() = delete;

    // The areas in sidebar order.
    static const std::vector<std::string>& areas();
    // The area below which the meters are listed.
    static constexpr const char* powerArea = "Strom";
    static constexpr const char* settingsTitle = "Einstellungen";

    static std::vector<SidebarEntry> of(const DeviceStore& store);
};

}  // namespace qv
