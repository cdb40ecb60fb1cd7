#pragma once
// The DNS-SD (Bonjour) services of the local link: a fixed list of types that matter on a show
// network plus up to 60 further types the network enumerates, each service resolved to its
// host, IPv4 addresses, port and TXT record. The network monitor owns one; on a client the
// mirror fills it through applyRemote. Browsing goes through the host's avahi-daemon; without
// one the list stays empty and `note()` says why.
//
//   BonjourBrowser bonjour;
//   bonjour.start();
//   auto token = bonjour.observe([&] { show(bonjour.services()); });
//
// Main queue only; the Avahi thread's reports are posted to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class DNSSDBrowser;

class BonjourBrowser {
public:
    struct Service {
        std::string type;  // "_http._tcp."
        std::string name;
        std::optional<std::string> host;
        std::vector<std::string> ips;
        std::map<std::string, std::string> txt;
        std::optional<int> port;

        std::string id() const { return type + "/" + name; }
        bool operator==(const Service&) const = default;
    };

    static constexpr std::size_t maxDiscoveredTypes = 60;
    // A busy or hostile network could announce services without end; the list keeps this many.
    static constexpr std::size_t maxServices = 2000;

    BonjourBrowser();
    ~BonjourBrowser();
    BonjourBrowser(const BonjourBrowser&) = delete;
    BonjourBrowser& operator=(const BonjourBrowser&) = delete;

    const std::vector<Service>& services() const { return services_; }
    const std::vector<std::string>& discoveredTypes() const { return discoveredTypes_; }
    // Why browsing does not run (no daemon), or empty text.
    const std::string& note() const { return note_; }

    int observe(std::function<void()> observer);
    void unobserve(int token);

    void start();
    void stop();
    void applyRemote(std::vector<Service> services, std::vector<std::string> types);

    // What the platform reports, on the main queue (public for tests).
    void didFindType(const std::string& name, const std::string& reportedType);
    void didFind(const std::string& type, const std::string& name);
    void didRemove(const std::string& type, const std::string& name);
    void didResolve(const std::string& type, const std::string& name, std::optional<std::string> host,
                    std::vector<std::string> ips, std::map<std::string, std::string> txt, int port);

    // The fixed types with their German labels, in browsing order.
    static const std::vector<std::pair<std::string, std::string>>& types();
    static std::string label(const std::string& type);
    static std::map<std::string, std::string> parseTXT(std::span<const std::uint8_t> record);

    static nlohmann::json toJSON(const Service& service);
    static std::optional<Service> serviceFromJSON(const nlohmann::json& json);

private:
    void changed();
    void browse(const std::string& type);

    std::vector<Service> services_;
    std::vector<std::string> discoveredTypes_;
    std::string note_;
    std::unique_ptr<DNSSDBrowser> platform_;
    std::shared_ptr<BonjourBrowser*> self_;  // the Avahi thread's posts hold it weakly
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 1;
};

}  // namespace qv
