// Decoding and merging of MA-Net2 and MA-Net3 station announcements.
#include <algorithm>
#include <chrono>

#include "NetCore/lighting/MANet.h"
#include "NetCore/protocols/WireText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Field readers: each checks the datagram length itself, so a short datagram only loses fields.
std::string dotted(Bytes d, std::size_t p) {
    if (d.size() < p + 4) return {};
    return wiretext::dottedIPv4(d.subspan(p).first<4>());
}

// A little-endian 32-bit number shown from its most significant byte: 0B 3F 09 03 -> 3.9.63.11.
std::string version(Bytes d, std::size_t p) {
    if (d.size() < p + 4) return {};
    const std::array<std::uint8_t, 4> reversed{d[p + 3], d[p + 2], d[p + 1], d[p]};
    return wiretext::dottedIPv4(reversed);
}

// Printable ASCII up to the first zero byte, trimmed of spaces; a field with any other byte is
// dropped as a whole rather than shown half-cleaned.
std::string text(Bytes d, std::size_t p, std::size_t n) {
    if (p >= d.size()) return {};
    const auto field = d.subspan(p, std::min(n, d.size() - p));
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    std::string out;
    for (auto it = field.begin(); it != end; ++it) {
        if (*it < 0x20 || *it > 0x7E) return {};
        out.push_back(static_cast<char>(*it));
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Six bytes, which the caller has checked are present.
std::string mac(Bytes d, std::size_t p) { return wiretext::hexBytes(d.subspan(p, 6), ":", false); }

bool isConsoleOrPU(int deviceType) { return deviceType == 1 || deviceType == 2; }

std::optional<MANet::Announce> parseMA2(Bytes d) {
    if (d.size() < 64 || d[4] < 1 || d[4] > 15 || d[6] != 0 || (d[7] & 0x0F) != 8) return std::nullopt;
    MANet::Announce a;
    a.deviceType = d[4];
    const std::string master = dotted(d, 28);
    if (master != "0.0.0.0" && master != "255.255.255.255") a.masterIP = master;
    const std::uint8_t kind = d[8];

    auto sessionNumberRule = [&] {
        if (!a.masterIP.empty() && d[35] != 0) a.sessionNumber = d[35];
    };

    if (d.size() >= 120 && kind >= 0xB0) {
        a.fullStatus = true;
        a.softwareVersion = version(d, 64);
        a.name = text(d, 69, 32);
        a.stationName = a.name;
        a.mac = mac(d, 100);
        a.netmask = dotted(d, 116);
        if ((d[12] & 0x80) != 0 && d[52] != 255) a.sessionSlot = d[52];
        if (a.deviceType == 6) {
            for (std::size_t k = 0; k < 16 && d.size() >= 216 + 8 * k; ++k) {
                const std::size_t r = 208 + 8 * k;
                const int universe = d[r + 2] | (d[r + 3] << 8);
                a.nodePorts.push_back({static_cast<int>(k) + 1, d[r] != 0, universe + 1});
            }
        }
        if (isConsoleOrPU(a.deviceType)) {
            if (kind == 0xB0) a.masterPriority = d[11];
            sessionNumberRule();
        }
    } else if (kind == 0x58) {
        if (isConsoleOrPU(a.deviceType)) {
            a.masterPriority = d[11];
            sessionNumberRule();
        } else if (a.deviceType == 6 && d.size() >= 70) {
            a.joinedSession = d[48];
            a.joinedAt = clock().now();
            a.joinedPeers = {mac(d, 56)};
        }
    } else if (kind == 0x38) {
        if (a.deviceType == 1) a.sessionName = text(d, 54, 24);
        if (isConsoleOrPU(a.deviceType)) sessionNumberRule();
    } else if (isConsoleOrPU(a.deviceType)) {
        if (kind == 0xB0) a.masterPriority = d[11];
        sessionNumberRule();
    }
    return a;
}

std::optional<MANet::Announce> parseMA3(Bytes d) {
    if (d.size() < 36 || d[0] != 0x42 || d[1] != 0x53) return std::nullopt;
    MANet::Announce a;
    const auto session = d.subspan(28, 8);
    a.sessionID = wiretext::hexBytes(session, "", false);
    if (d.size() < 216 || d[2] != 8) return a;

    a.softwareVersion = version(d, 40);
    a.name = text(d, 184, 32);
    a.stationName = a.name;
    const bool hasSession = std::any_of(session.begin(), session.end(), [](std::uint8_t b) { return b != 0; });
    a.sessionName = text(d, hasSession ? 56 : 88, 32);
    a.showfile = text(d, 120, 34);
    if (a.name.empty()) a.name = text(d, 56, 32);
    if (d.size() >= 230) {
        const auto m = d.subspan(224, 6);
        if (std::any_of(m.begin(), m.end(), [](std::uint8_t b) { return b != 0; })) a.mac = mac(d, 224);
    }
    switch (d[14]) {
        case 20: case 22: a.deviceType = 1; break;
        case 40: case 41: a.deviceType = 2; break;
        case 62: case 65: a.deviceType = 6; break;
        default: break;
    }
    return a;
}

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<MANet::Announce> MANet::parseAnnounce(std::span<const std::uint8_t> datagram, Version version) {
    return version == Version::ma2 ? parseMA2(datagram) : parseMA3(datagram);
}

void MANet::Announce::merge(const Announce& other) {
    const bool full = other.fullStatus;
    if (!other.name.empty()) name = other.name;
    if (other.stationName && !other.stationName->empty()) stationName = other.stationName;
    if (!other.sessionName.empty()) sessionName = other.sessionName;
    if (!other.sessionID.empty()) sessionID = other.sessionID;

    if (full) {
        // A full announcement states master and slot outright; without either, the station has
        // left its session.
        masterIP = other.masterIP;
        sessionSlot = other.sessionSlot;
        if (other.masterIP.empty() && !other.sessionSlot) sessionName.clear();
    } else if (!other.masterIP.empty()) {
        masterIP = other.masterIP;
    }

    if (!other.showfile.empty()) showfile = other.showfile;
    if (!other.softwareVersion.empty()) softwareVersion = other.softwareVersion;
    if (!other.mac.empty()) mac = other.mac;
    if (!other.netmask.empty()) netmask = other.netmask;

    if (other.deviceType != 0 && (full || deviceType == 0)) deviceType = other.deviceType;
    if (!full && other.sessionSlot) sessionSlot = other.sessionSlot;

    if (other.sessionNumber) sessionNumber = other.sessionNumber;
    if (other.masterPriority) masterPriority = other.masterPriority;

    if (full && other.masterIP.empty() && deviceType != 6) sessionNumber.reset();

    if (other.joinedSession) {
        const auto now = clock().now();
        if (!joinedAt || now - *joinedAt > std::chrono::duration<double>(30.0)) joinedPeers.clear();
        joinedSession = other.joinedSession;
        joinedAt = other.joinedAt;
        joinedPeers.insert(joinedPeers.end(), other.joinedPeers.begin(), other.joinedPeers.end());
        std::sort(joinedPeers.begin(), joinedPeers.end());
        joinedPeers.erase(std::unique(joinedPeers.begin(), joinedPeers.end()), joinedPeers.end());
    }

    if (!other.nodePorts.empty()) nodePorts = other.nodePorts;
}

std::string MANet::Announce::kind() const {
    switch (deviceType) {
        case 1: return "Pult";
        case 6: return "Node";
        case 2: return "Processing Unit";
        default: break;
    }
    const std::string n = lowerASCII(name);
    auto has = [&](std::string_view word) { return n.find(word) != std::string::npos; };
    if (has("port") || has("node")) return "Node";
    if (has("onpc") || has("on pc")) return "onPC";
    if (has("processing") || n.starts_with("pu")) return "Processing Unit";
    if (has("full-size") || has("light") || has("compact") || has("console")) return "Pult";
    return {};
}

}  // namespace qv
