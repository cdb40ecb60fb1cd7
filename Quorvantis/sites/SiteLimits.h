#pragma once
// The level rules that the site views share. Every rule reads the global set of Limits::settings()
// at each call (per-site sets are not applied); a missing value gives SiteLevel::none.
#include <optional>
#include <string>

#include "NetCore/snmpdevices/UPSStatus.h"
#include "Quorvantis/sites/SiteLevel.h"

namespace qv {

class SiteLimits {
public:
    SiteLimits() = delete;

    static SiteLevel load(std::optional<double> percent);
    static SiteLevel volt(std::optional<double> volts);
    static SiteLevel hertz(std::optional<double> hertz);
    static SiteLevel rcm(std::optional<double> amps);
    static SiteLevel imbalance(std::optional<double> percent);
    static SiteLevel neutral(std::optional<double> amps, double maxPhase);
    static SiteLevel starPoint(std::optional<double> volts);
    static SiteLevel powerFactor(std::optional<double> factor);

    // The UPS level. `online` is the ping state of the UPS as a network device (absent: unknown).
    // Alarm texts that source, battery and self-test already express do not count on their own.
    static SiteLevel ups(const std::optional<UPSStatus>& status, std::optional<bool> online, double runtimeLimit);
    // The short German state text: "keine Daten", "nicht erreichbar", "AKKU", "Alarm",
    // "Test fehlgeschl.", "Netz", "Bypass", ...
    static std::string upsState(const std::optional<UPSStatus>& status, std::optional<bool> online);
};

}  // namespace qv
