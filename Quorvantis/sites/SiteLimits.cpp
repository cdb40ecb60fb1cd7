#include "Quorvantis/sites/SiteLimits.h"

#include "NetCore/snmpdevices/UPSReader.h"
#include "core/limits/Limits.h"

namespace qv {

namespace {

bool uncoveredAlarm(const UPSStatus& status) {
    for (const auto& alarm : status.alarms)
        if (!UPSReader::coveredAlarms().count(alarm)) return true;
    return false;
}

}  // namespace

SiteLevel SiteLimits::load(std::optional<double> v) { return siteLevel(Limits::settings().global.load(v)); }
SiteLevel SiteLimits::volt(std::optional<double> v) { return siteLevel(Limits::settings().global.volt(v)); }
SiteLevel SiteLimits::hertz(std::optional<double> v) { return siteLevel(Limits::settings().global.hertz(v)); }
SiteLevel SiteLimits::rcm(std::optional<double> v) { return siteLevel(Limits::settings().global.rcm(v)); }
SiteLevel SiteLimits::imbalance(std::optional<double> v) { return siteLevel(Limits::settings().global.imbalance(v)); }
SiteLevel SiteLimits::neutral(std::optional<double> v, double maxPhase) {
    return siteLevel(Limits::settings().global.neutral(v, maxPhase));
}
SiteLevel SiteLimits::starPoint(std::optional<double> v) { return siteLevel(Limits::settings().global.starPoint(v)); }
SiteLevel SiteLimits::powerFactor(std::optional<double> v) {
    return siteLevel(Limits::settings().global.powerFactor(v));
}

}  // namespace qv

namespace qv {

SiteLevel SiteLimits::ups(const std::optional<UPSStatus>& status, std::optional<bool> online, double runtimeLimit) {
    using Source = UPSStatus::Source;
    using Battery = UPSStatus::Battery;
    if (!status) return online == false ? SiteLevel::bad : SiteLevel::none;
    const auto& s = *status;
    if (s.source == Source::battery) return SiteLevel::bad;
    if (s.battery == Battery::low || s.battery == Battery::depleted || s.battery == Battery::fault) return SiteLevel::bad;
    if (s.source != Source::online) return SiteLevel::warn;
    if (s.selfTest == UPSStatus::SelfTest::failed) return SiteLevel::warn;
    if (uncoveredAlarm(s)) return SiteLevel::warn;
    if (s.runtimeMinutes && *s.runtimeMinutes < runtimeLimit) return SiteLevel::warn;
    return SiteLevel::ok;
}

std::string SiteLimits::upsState(const std::optional<UPSStatus>& status, std::optional<bool> online) {
    using Source = UPSStatus::Source;
    if (!status) return online == false ? "nicht erreichbar" : "keine Daten";
    const auto& s = *status;
    if (s.source == Source::battery) return "AKKU";
    if (uncoveredAlarm(s)) return "Alarm";
    if (s.selfTest == UPSStatus::SelfTest::failed) return "Test fehlgeschl.";
    switch (s.source) {
        case Source::online: return "Netz";
        case Source::bypass: return "Bypass";
        case Source::boost: return "Boost (Unterspannung)";
        case Source::reducer: return "Buck (Überspannung)";
        case Source::off: return "Ausgang aus";
        default: return "unbekannt";
    }
}

}  // namespace qv
