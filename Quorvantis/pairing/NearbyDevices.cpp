#include "Quorvantis/pairing/NearbyDevices.h"

#include "NetCore/interfaces/ProcessRunner.h"
#include "NetCore/protocols/DNSSDBrowser.h"
#include "Quorvantis/network/BonjourBrowser.h"
#include "Quorvantis/pairing/TailscalePeers.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

// Counts the checks of one start; the last one to finish ends `searching`.
struct NearbyPendingChecks {
    int left = 0;
    std::function<void()> allDone;
    void finishOne() {
        if (--left == 0 && allDone) allDone();
    }
};

}  // namespace

NearbyDevices::NearbyDevices(Probe probe, PeerList tailscalePeers)
    : probe_(probe ? std::move(probe) : Probe(PairLinkData::probe)),
      tailscalePeers_(tailscalePeers ? std::move(tailscalePeers) : PeerList(TailscalePeers::list)),
      self_(std::make_shared<NearbyDevices*>(this)) {}

NearbyDevices::~NearbyDevices() {
    *self_ = nullptr;
    if (browser_) browser_->stop();
}

void NearbyDevices::publish() {
    if (changed) changed();
}

void NearbyDevices::start() {
    if (browsing_) return;
    browsing_ = true;
    searching_ = true;
    publish();

    const std::weak_ptr<NearbyDevices*> weak = self_;
    DNSSDBrowser::Events events;
    events.resolved = [weak](const DNSSDBrowser::Resolution& r) {
        mainQueue().post([weak, r, txt = BonjourBrowser::parseTXT(r.txt)] {
            if (auto self = weak.lock(); self && *self && (*self)->browsing_)
                (*self)->didResolve(r.type, r.name, r.host.value_or(""), r.port, txt);
        });
    };
    browser_ = std::make_unique<DNSSDBrowser>(std::move(events));
    // Without a daemon there is no Bonjour way; the cable and Tailscale ways still run.
    if (browser_->start()) {
        browser_.reset();
    } else {
        browser_->browse(serverType);
        browser_->browse(bridgeType);
    }

    auto pending = std::make_shared<NearbyPendingChecks>();
    pending->left = static_cast<int>(fallback.size() * ports.size()) + 1;  // + the Tailscale step
    pending->allDone = [weak] {
        if (auto self = weak.lock(); self && *self) {
            (*self)->searching_ = false;
            (*self)->publish();
        }
    };
    for (const auto& address : fallback)
        for (int port : ports) check({address, port, NearbyDevice::viaCable, std::nullopt, std::nullopt, {}}, [pending] { pending->finishOne(); });

    runInBackground([peers = tailscalePeers_] { return peers(); },
                    [weak, pending](std::vector<std::pair<std::string, std::string>> peers) {
                        auto self = weak.lock();
                        if (!self || !*self) return;
                        NearbyDevices& nearby = **self;
                        auto step = std::make_shared<NearbyPendingChecks>();
                        step->left = static_cast<int>(peers.size() * nearby.ports.size()) + 1;
                        step->allDone = [pending] { pending->finishOne(); };
                        for (const auto& [host, name] : peers)
                            for (int port : nearby.ports)
                                nearby.check({host, port, NearbyDevice::viaTailscale, name, std::nullopt, {}},
                                             [step] { step->finishOne(); });
                        step->finishOne();
                    });
}

void NearbyDevices::stop() {
    if (browser_) browser_->stop();
    browser_.reset();
    browsing_ = false;
}

void NearbyDevices::didResolve(const std::string& type, const std::string& instance, const std::string& hostName,
                               int port, const std::map<std::string, std::string>& txt) {
    const std::string host = NearbyDevice::trimDots(hostName);
    if (host.empty() || port <= 0) return;
    check({host, port, NearbyDevice::viaBonjour, NearbyDevice::instanceName(instance), NearbyDevice::serviceKind(type, txt), txt});
}

void NearbyDevices::check(NearbyDevice::Candidate candidate, std::function<void()> finished) {
    const double timeout = candidate.via == NearbyDevice::viaBonjour ? bonjourProbeTimeout : directProbeTimeout;
    const std::weak_ptr<NearbyDevices*> weak = self_;
    const std::string host = candidate.host;
    const int port = candidate.port;
    probe_(host, port, timeout,
           [weak, candidate = std::move(candidate), finished = std::move(finished)](std::optional<QVIdentity::Proof> proof) {
               if (auto self = weak.lock(); self && *self) {
                   NearbyDevices& nearby = **self;
                   if (auto record = NearbyDevice::make(candidate, proof, nearby.pairingIndex)) {
                       NearbyDevice::merge(nearby.items_, *record);
                       nearby.publish();
                   }
               }
               if (finished) finished();
           });
}

std::optional<std::string> NearbyDevices::output(const std::string& path, const std::vector<std::string>& arguments,
                                                 double timeout) {
    const auto result =
        ProcessRunner::run(path, arguments, std::chrono::milliseconds(static_cast<long long>(timeout * 1000)));
    if (!result.started || result.timedOut) return std::nullopt;
    return result.output;
}

}  // namespace qv
