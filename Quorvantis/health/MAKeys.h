#pragma once
// The small rules the console-session checks share: which master address counts, when a station
// counts as heard, its station key, the session keys built from announced texts and the labels
// that name sessions and stations in problems and log lines.
//
//   MAKeys::nameKey("Show/A")           // "ma2/name/Show%2FA": a "/" in a name never splits a key
//   MAKeys::active(station, now)        // heard within the last 15 s
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/network/MANetStation.h"

namespace qv {

struct MAKeys {
    MAKeys() = delete;

    static constexpr double activeSeconds = 15.0;

    // False for "", "0.0.0.0", "255.255.255.255" and any address beginning "0.".
    static bool validMaster(std::string_view address);
    static bool active(const MANetStation& station, Clock::WallTime now);
    // "MA-Net2/10.0.0.5" or "MA-Net3/10.0.0.5".
    static std::string stationKey(const MANetStation& station);
    // An announced text as one piece of a key: "%" and "/" are written as "%25" and "%2F", so that
    // every later split at "/" finds the pieces the key was built from.
    static std::string piece(std::string_view text);
    static std::string nameKey(std::string_view name) { return "ma2/name/" + piece(name); }
    // The station's announced name, or its address when that is empty.
    static std::string displayName(const MANetStation& station);
    // The name of the first station with that address, else the address.
    static std::string addressLabel(const std::string& address, const std::vector<MANetStation>& stations);
    // The label of a session key: "MA-Net2-Session „Show A“ (ID 5)"; a name piece of the key is
    // shown as announced.
    static std::string label(const std::string& key, const std::string& name, MANet::Version version);
    // True when the text splits at "." (empty parts dropped) into four parts of digits.
    static bool isIP(std::string_view text);
};

}  // namespace qv
