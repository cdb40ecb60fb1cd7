#include "Quorvantis/network/BonjourBrowser.h"

#include "NetCore/protocols/DNSSDBrowser.h"
#include "core/profiles/DeviceProfiles.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace qv {

namespace {

void removeEveryPiece(std::string& text, const std::string& piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
}

}  // namespace

BonjourBrowser::BonjourBrowser() : self_(std::make_shared<BonjourBrowser*>(this)) {}

BonjourBrowser::~BonjourBrowser() {
    *self_ = nullptr;
    if (platform_) platform_->stop();
}

int BonjourBrowser::observe(std::function<void()> observer) {
    observers_[nextObserver_] = std::move(observer);
    return nextObserver_++;
}

void BonjourBrowser::unobserve(int token) { observers_.erase(token); }

void BonjourBrowser::changed() {
    const auto observers = observers_;
    for (const auto& [token, observer] : observers)
        if (observer) observer();
}

const std::vector<std::pair<std::string, std::string>>& BonjourBrowser::types() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"_netaudio-arc._udp.", "Dante"},
        {"_ndi._tcp.", "NDI"},
        {"_osc._udp.", "OSC"},
        {"_qlab._tcp.", "QLab"},
        {"_rdmnet._tcp.", "RDMnet"},
        {"_http._tcp.", "Web-Oberfläche"},
        {std::string(DeviceProfiles::usbBridgeService), "Quorvantis USB-Brücke"},
        {std::string(DeviceProfiles::bridgeStatusService), "Quorvantis Bridge"},
    };
    return list;
}

std::string BonjourBrowser::label(const std::string& type) {
    for (const auto& [known, text] : types())
        if (known == type) return text;
    std::string result = type;
    removeEveryPiece(result, "._tcp.");
    removeEveryPiece(result, "._udp.");
    removeEveryPiece(result, "_");
    return result;
}

void BonjourBrowser::start() {
    stop();
    const std::weak_ptr<BonjourBrowser*> weak = self_;
    auto onMain = [weak](auto work) {
        mainQueue().post([weak, work = std::move(work)] {
            if (auto self = weak.lock(); self && *self) work(**self);
        });
    };
    DNSSDBrowser::Events events;
    events.found = [onMain](const std::string& type, const std::string& name) {
        onMain([type, name](BonjourBrowser& b) { b.didFind(type, name); });
    };
    events.removed = [onMain](const std::string& type, const std::string& name) {
        onMain([type, name](BonjourBrowser& b) { b.didRemove(type, name); });
    };
    events.typeFound = [onMain](const std::string& name, const std::string& reported) {
        onMain([name, reported](BonjourBrowser& b) { b.didFindType(name, reported); });
    };
    events.resolved = [onMain](const DNSSDBrowser::Resolution& r) {
        onMain([r, txt = parseTXT(r.txt)](BonjourBrowser& b) { b.didResolve(r.type, r.name, r.host, r.ips, txt, r.port); });
    };
    platform_ = std::make_unique<DNSSDBrowser>(std::move(events));
    if (auto why = platform_->start()) {
        platform_.reset();
        note_ = *why;
        changed();
        return;
    }
    for (const auto& [type, text] : types()) browse(type);
    platform_->browseTypes();
}

void BonjourBrowser::stop() {
    if (platform_) platform_->stop();
    platform_.reset();
    services_.clear();
    discoveredTypes_.clear();
    note_.clear();
    changed();
}

void BonjourBrowser::browse(const std::string& type) {
    if (platform_) platform_->browse(type);
}

void BonjourBrowser::applyRemote(std::vector<Service> services, std::vector<std::string> types) {
    if (services != services_) {
        services_ = std::move(services);
        changed();
    }
    if (types != discoveredTypes_) {
        discoveredTypes_ = std::move(types);
        changed();
    }
}

void BonjourBrowser::didFindType(const std::string& name, const std::string& reportedType) {
    const std::string type = name + "." + (reportedType.starts_with("_udp") ? "_udp." : "_tcp.");
    if (std::find(discoveredTypes_.begin(), discoveredTypes_.end(), type) != discoveredTypes_.end()) return;
    const auto& fixed = types();
    if (std::any_of(fixed.begin(), fixed.end(), [&](const auto& entry) { return entry.first == type; })) return;
    if (discoveredTypes_.size() >= maxDiscoveredTypes) return;
    discoveredTypes_.push_back(type);
    std::sort(discoveredTypes_.begin(), discoveredTypes_.end());
    changed();
    browse(type);
}

void BonjourBrowser::didFind(const std::string& type, const std::string& name) {
    const bool known = std::any_of(services_.begin(), services_.end(),
                                   [&](const Service& s) { return s.type == type && s.name == name; });
    if (known || services_.size() >= maxServices) return;
    services_.push_back(Service{type, name, std::nullopt, {}, {}, std::nullopt});
    std::stable_sort(services_.begin(), services_.end(), [](const Service& a, const Service& b) {
        return a.type != b.type ? a.type < b.type : a.name < b.name;
    });
    changed();
}

void BonjourBrowser::didRemove(const std::string& type, const std::string& name) {
    const auto before = services_.size();
    std::erase_if(services_, [&](const Service& s) { return s.type == type && s.name == name; });
    if (services_.size() != before) changed();
}

void BonjourBrowser::didResolve(const std::string& type, const std::string& name, std::optional<std::string> host,
                                std::vector<std::string> ips, std::map<std::string, std::string> txt, int port) {
    const auto entry = std::find_if(services_.begin(), services_.end(),
                                    [&](const Service& s) { return s.type == type && s.name == name; });
    if (entry == services_.end()) return;
    entry->host = std::move(host);
    entry->ips = std::move(ips);
    entry->txt = std::move(txt);
    entry->port = port >= 1 ? std::optional<int>(port) : std::nullopt;
    changed();
}

}  // namespace qv
