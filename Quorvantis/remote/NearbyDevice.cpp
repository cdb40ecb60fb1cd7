#include "Quorvantis/remote/NearbyDevice.h"

#include <algorithm>
#include <charconv>

namespace qv {

namespace {

std::string nearbyLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A TXT value read as a decimal integer; none when it is not one as a whole.
std::optional<int> nearbyDecimal(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

std::optional<std::string> nearbyTXT(const std::map<std::string, std::string>& txt, const char* key) {
    const auto found = txt.find(key);
    if (found == txt.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<NearbyDevice> NearbyDevice::make(const Candidate& candidate, const std::optional<QVIdentity::Proof>& proof,
                                               const PairingIndex& index) {
    const bool bonjour = candidate.via == viaBonjour;
    if (!proof && !bonjour) return std::nullopt;

    NearbyDevice device;
    if (candidate.kind) {
        device.kind = *candidate.kind;
    } else {
        const bool productSaysBridge =
            proof && proof->product && nearbyLower(*proof->product).find("bridge") != std::string::npos;
        device.kind = productSaysBridge || candidate.port == bridgePort ? PairingStore::Kind::bridge : PairingStore::Kind::server;
    }

    if (proof) {
        device.id = proof->device;
    } else if (const auto txtID = nearbyTXT(candidate.txt, "id")) {
        device.id = "?" + *txtID;
    } else {
        device.id = candidate.host + ":" + std::to_string(candidate.port);
    }

    std::optional<PairingStore::Info> stored;
    if (proof && index) {
        const auto pairings = index(device.kind);
        if (const auto found = pairings.find(proof->device); found != pairings.end()) stored = found->second;
    }
    device.paired = stored.has_value();
    device.name = candidate.name ? *candidate.name : stored ? stored->name : candidate.host;
    if (device.name.empty()) device.name = candidate.host;

    device.host = candidate.host;
    device.port = candidate.port;
    device.build = nearbyTXT(candidate.txt, "build");
    if (const auto api = nearbyTXT(candidate.txt, "api")) device.api = nearbyDecimal(*api);
    device.via = {candidate.via};
    device.verified = proof.has_value();
    return device;
}

void NearbyDevice::merge(std::vector<NearbyDevice>& items, const NearbyDevice& record) {
    const auto entry = std::find_if(items.begin(), items.end(), [&](const NearbyDevice& d) { return d.id == record.id; });
    if (entry == items.end()) {
        items.push_back(record);
    } else if (!record.via.empty()) {
        const std::string& way = record.via.front();
        if (std::find(entry->via.begin(), entry->via.end(), way) == entry->via.end()) entry->via.push_back(way);
        if (way == viaBonjour) {
            entry->name = record.name;
            entry->host = record.host;
            entry->port = record.port;
        }
        if (!entry->build) entry->build = record.build;
        if (!entry->api) entry->api = record.api;
        entry->paired = entry->paired || record.paired;
    }
    std::stable_sort(items.begin(), items.end(), [](const NearbyDevice& a, const NearbyDevice& b) {
        const bool aBridge = a.kind == PairingStore::Kind::bridge;
        const bool bBridge = b.kind == PairingStore::Kind::bridge;
        if (aBridge != bBridge) return !aBridge;
        return nearbyLower(a.name) < nearbyLower(b.name);
    });
}

std::string NearbyDevice::instanceName(const std::string& name) {
    for (const std::string prefix : {"Quorvantis Bridge ", "Quorvantis "})
        if (name.starts_with(prefix)) return name.substr(prefix.size());
    return name;
}

PairingStore::Kind NearbyDevice::serviceKind(const std::string& type, const std::map<std::string, std::string>& txt) {
    if (nearbyTXT(txt, "kind") == std::optional<std::string>("bridge") || type.starts_with("_quorvantis-bridge"))
        return PairingStore::Kind::bridge;
    return PairingStore::Kind::server;
}

std::string NearbyDevice::trimDots(const std::string& host) {
    const auto first = host.find_first_not_of('.');
    if (first == std::string::npos) return {};
    return host.substr(first, host.find_last_not_of('.') - first + 1);
}

}  // namespace qv
