#include "NetCore/powerboards/TovrelindaxReadings.h"

#include <cctype>

namespace qv::Tovrelindax {

std::optional<Status> statusFromRaw(std::int64_t raw) {
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<Status>(raw);
}

const char* text(Status status) {
    switch (status) {
        case Status::notMonitored: return "nicht überwacht";
        case Status::normal: return "normal";
        case Status::under: return "unter Minimum";
        case Status::over: return "über Maximum";
        case Status::hardOver: return "Überlast";
        case Status::notValid: return "ungültig";
        case Status::critical: return "kritisch";
    }
    return "";
}

bool isProblem(Status status) {
    return status == Status::under || status == Status::over || status == Status::hardOver ||
           status == Status::critical;
}

std::optional<double> MonitoringData::input(const std::string& key) const {
    const auto it = inputs.find(key);
    if (it == inputs.end()) return std::nullopt;
    return it->second.monitoring.value;
}

const Named* MonitoringData::breaker(const std::string& key) const {
    const auto it = breakers.find(key);
    return it == breakers.end() ? nullptr : &it->second;
}

std::string Rack::displayName() const {
    if (!name.empty()) return name;
    if (!hostname.empty()) return hostname;
    std::string tail = mac.size() > 6 ? mac.substr(mac.size() - 6) : mac;
    for (auto& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "Tovrelindax " + tail;
}

}  // namespace qv::Tovrelindax
