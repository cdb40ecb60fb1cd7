// What a search for nearby servers and bridges reads from the network: a resolved Bonjour service
// (instance name, service type, TXT entries, host) and the device's answer at /api/v2/identity.
// The input is lines: the host, the service type, the instance name, the identity answer (JSON),
// then TXT entries "key=value". Whatever they hold, every way of finding the device gives a record
// or none, and the merged list keeps one entry per id, each with its ways, servers first.

#include "FuzzSupport.h"
#include "Quorvantis/remote/NearbyDevice.h"
#include "core/identity/Ed25519.h"

#include <nlohmann/json.hpp>
#include <set>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const auto key = Ed25519::newPrivateKey();
    const auto proof = QVIdentity::answer(QVIdentity::newChallenge(), key, "Quorvantis Bridge")->json().dump();
    return {bytes("pi.local.\n_quorvantis._tcp\nQuorvantis Bühne\n" + proof + "\nid=ad5ff281\nbuild=205\napi=2\nkind=server"),
            bytes("..10.0.0.7..\n_quorvantis-bridge._tcp\nQuorvantis Bridge Rack\n{}\napi=+7\nkind=bridge\nid="),
            bytes("host\n\n\n{\"device\":\"\",\"deviceKey\":\"\",\"sig\":\"\",\"product\":null}\napi=99999999999\napi=-1")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parts = lines(qv::fuzz::text({data, size}));
    parts.resize(std::max<std::size_t>(parts.size(), 4));
    const auto host = NearbyDevice::trimDots(parts[0]);
    require(host.empty() || (host.front() != '.' && host.back() != '.'), "Nachbargerät: Punkte am Rand entfernt");
    std::map<std::string, std::string> txt;
    for (std::size_t i = 4; i < parts.size(); ++i) {
        const auto equals = parts[i].find('=');
        if (equals == std::string::npos) txt[parts[i]] = "";
        else txt[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
    }
    std::optional<QVIdentity::Proof> proof;
    if (const auto json = nlohmann::json::parse(parts[3], nullptr, false); !json.is_discarded()) {
        proof = QVIdentity::Proof::fromJSON(json);
        if (proof) QVIdentity::verify(*proof, std::string(64, 'a'), std::nullopt);
    }
    const auto kind = NearbyDevice::serviceKind(parts[1], txt);
    const NearbyDevice::PairingIndex index = [&](PairingStore::Kind) {
        std::map<std::string, PairingStore::Info> known;
        if (proof) known[proof->device] = {parts[2], host + ":8470"};
        return known;
    };
    std::vector<NearbyDevice> items;
    int port = 8470;
    for (const char* via : {NearbyDevice::viaBonjour, NearbyDevice::viaCable, NearbyDevice::viaTailscale}) {
        NearbyDevice::Candidate candidate{host, port++, via, NearbyDevice::instanceName(parts[2]), kind, txt};
        for (const auto& given : {std::optional<QVIdentity::Proof>(), proof}) {
            const auto record = NearbyDevice::make(candidate, given, index);
            if (!record) {
                require(!given && candidate.via != std::string(NearbyDevice::viaBonjour),
                        "Nachbargerät: über Bonjour ohne Nachweis gelistet");
                continue;
            }
            require(record->verified == given.has_value(), "Nachbargerät: geprüft nur mit Nachweis");
            require(record->via == std::vector<std::string>{via}, "Nachbargerät: ein Weg");
            require(!record->name.empty() || host.empty(), "Nachbargerät: Name");
            if (record->api) require(txt.contains("api"), "Nachbargerät: API nur aus dem TXT-Eintrag");
            NearbyDevice::merge(items, *record);
        }
    }
    std::set<std::string> ids;
    bool bridgeSeen = false;
    for (const auto& item : items) {
        require(ids.insert(item.id).second, "Nachbarliste: jede Kennung einmal");
        require(!item.via.empty(), "Nachbarliste: jeder Eintrag mit Weg");
        const bool bridge = item.kind == PairingStore::Kind::bridge;
        require(bridge || !bridgeSeen, "Nachbarliste: Server vor Bridges");
        bridgeSeen = bridgeSeen || bridge;
    }
    return 0;
}
