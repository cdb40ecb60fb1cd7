#pragma once
// One server or bridge found nearby, and the rules that turn a candidate into such a record and
// merge it into the shown list. Plain values and functions: the search (NearbyDevices) calls them
// on the main queue, tests call them directly.
//
//   auto record = NearbyDevice::make({host, port, "Bonjour", name, kind, txt}, proof, PairingStore::index);
//   if (record) NearbyDevice::merge(items, *record);   // one entry per id, in display order
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/remote/PairingStore.h"
#include "core/identity/QVIdentity.h"

namespace qv {

struct NearbyDevice {
    std::string id;
    std::string name;
    PairingStore::Kind kind = PairingStore::Kind::server;
    std::string host;
    int port = 0;
    std::optional<std::string> build;
    std::optional<int> api;
    std::vector<std::string> via;
    bool verified = false;
    bool paired = false;

    bool operator==(const NearbyDevice&) const = default;

    // The ways a device is found.
    static constexpr const char* viaBonjour = "Bonjour";
    static constexpr const char* viaCable = "Kabel direkt";
    static constexpr const char* viaTailscale = "Tailscale";
    // A candidate without a kind is a bridge on this port unless its proof says otherwise.
    static constexpr int bridgePort = 8480;

    // Where and how a candidate was found.
    struct Candidate {
        std::string host;
        int port = 0;
        std::string via;
        std::optional<std::string> name;
        std::optional<PairingStore::Kind> kind;
        std::map<std::string, std::string> txt;
    };
    using PairingIndex = std::function<std::map<std::string, PairingStore::Info>(PairingStore::Kind)>;

    // The record of a probed candidate; none when only Bonjour may list a device without a proof
    // and this candidate came another way.
    static std::optional<NearbyDevice> make(const Candidate& candidate, const std::optional<QVIdentity::Proof>& proof,
                                            const PairingIndex& index);
    // Folds one record (with one way in `via`) into the list and sorts it: servers before bridges,
    // then by lower-case name; equal keys keep their order.
    static void merge(std::vector<NearbyDevice>& items, const NearbyDevice& record);

    // A Bonjour instance name without the product prefix ("Quorvantis Bridge " first).
    static std::string instanceName(const std::string& name);
    // A resolved service's kind: its TXT "kind" or its service type.
    static PairingStore::Kind serviceKind(const std::string& type, const std::map<std::string, std::string>& txt);
    // A host name without leading and trailing dots.
    static std::string trimDots(const std::string& host);
};

}  // namespace qv
