#pragma once
// The search for servers and bridges this computer can reach, three ways at once: DNS-SD browsing
// through the host's avahi-daemon, the two link-local addresses a device answers on when it is
// plugged straight in by cable, and the online peers of the Tailscale network. Every candidate is
// asked for its identity proof; the results merge into one list, one entry per device id, in
// display order (NearbyDevice). Main queue only; the owner (the nearby-devices section) starts the
// search when it is shown and stops it when it leaves the screen.
//
//   NearbyDevices nearby;
//   nearby.changed = [&] { show(nearby.items(), nearby.searching()); };
//   nearby.start();
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/remote/NearbyDevice.h"
#include "Quorvantis/remote/PairLinkData.h"

namespace qv {

class DNSSDBrowser;

class NearbyDevices {
public:
    using Probe = std::function<void(const std::string& host, int port, double timeout, PairLinkData::ProofDone answer)>;
    using PeerList = std::function<std::vector<std::pair<std::string, std::string>>()>;  // blocking

    // Probe and peer list default to PairLinkData::probe and TailscalePeers::list.
    explicit NearbyDevices(Probe probe = {}, PeerList tailscalePeers = {});
    ~NearbyDevices();
    NearbyDevices(const NearbyDevices&) = delete;
    NearbyDevices& operator=(const NearbyDevices&) = delete;

    static constexpr const char* serverType = "_quorvantis._tcp.";
    static constexpr const char* bridgeType = "_quorvantis-bridge._tcp.";
    static constexpr double bonjourProbeTimeout = 3;
    static constexpr double directProbeTimeout = 1.5;

    // The cable addresses and the ports tried on them and on every Tailscale peer (tests point
    // them at loopback).
    std::vector<std::string> fallback{"169.254.255.1", "169.254.255.2"};
    std::vector<int> ports{8470, 8480};
    // Reads the stored pairings of one kind (tests replace it).
    NearbyDevice::PairingIndex pairingIndex = [](PairingStore::Kind kind) { return PairingStore::index(kind); };

    const std::vector<NearbyDevice>& items() const { return items_; }
    bool searching() const { return searching_; }
    bool browsing() const { return browsing_; }
    // Called on the main queue after `items` or `searching` changed.
    std::function<void()> changed;

    // Begins a search; nothing while the browsers run.
    void start();
    // Stops browsing; keeps the list and lets checks under way finish and merge.
    void stop();

    // A resolved DNS-SD service (public for tests): lists it after its probe when it has a host and a port.
    void didResolve(const std::string& type, const std::string& instance, const std::string& hostName, int port,
                    const std::map<std::string, std::string>& txt);
    // Probes one candidate and merges what it proves.
    void check(NearbyDevice::Candidate candidate, std::function<void()> finished = {});

    // Standard output of a program (full path, no shell) run for at most `timeout` seconds; none
    // when it could not start or ran over its time-out (it is killed then). Blocking: off the main queue.
    static std::optional<std::string> output(const std::string& path, const std::vector<std::string>& arguments,
                                             double timeout);

private:
    void publish();

    Probe probe_;
    PeerList tailscalePeers_;
    std::vector<NearbyDevice> items_;
    bool searching_ = false;
    bool browsing_ = false;
    std::unique_ptr<DNSSDBrowser> browser_;
    // Posts from worker threads and Avahi's thread hold this weakly: a gone search ignores them.
    std::shared_ptr<NearbyDevices*> self_;
};

}  // namespace qv
