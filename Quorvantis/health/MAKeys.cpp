#include "Quorvantis/health/MAKeys.h"

#include <algorithm>

#include "Quorvantis/health/SessionProblems.h"

namespace qv {

bool MAKeys::validMaster(std::string_view address) {
    return !address.empty() && address != "0.0.0.0" && address != "255.255.255.255" && !address.starts_with("0.");
}

bool MAKeys::active(const MANetStation& station, Clock::WallTime now) {
    return toSeconds(now - station.lastSeen) < activeSeconds;
}

std::string MAKeys::stationKey(const MANetStation& station) {
    return std::string(station.version == MANet::Version::ma3 ? "MA-Net3" : "MA-Net2") + "/" + station.ip;
}

std::string MAKeys::piece(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '%') out += "%25";
        else if (c == '/') out += "%2F";
        else out += c;
    }
    return out;
}

std::string MAKeys::displayName(const MANetStation& station) {
    return station.info.name.empty() ? station.ip : station.info.name;
}

std::string MAKeys::addressLabel(const std::string& address, const std::vector<MANetStation>& stations) {
    const auto it = std::find_if(stations.begin(), stations.end(), [&](const MANetStation& s) { return s.ip == address; });
    return it == stations.end() || it->info.name.empty() ? address : it->info.name;
}

std::string MAKeys::label(const std::string& key, const std::string& name, MANet::Version version) {
    return SessionProblems::sessionLabel(std::string(MANet::rawValue(version)), name, key);
}

bool MAKeys::isIP(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return false;
    int parts = 0;
    bool inPart = false;
    for (const char c : text) {
        if (c == '.') inPart = false;
        else if (!inPart) {
            inPart = true;
            ++parts;
        }
    }
    return parts == 4;
}

}  // namespace qv
