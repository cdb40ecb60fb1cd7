#pragma once
// DNS-SD browsing and resolving in the "local" domain through the host's avahi-daemon (the
// Linux stand-in for the platform's service browsers). Found, removed and resolved services are
// reported from Avahi's own thread: the owner hands them on to the main queue.
//
//   DNSSDBrowser avahi(events);
//   if (auto why = avahi.start()) showNote(*why);   // no daemon: a German sentence
//   avahi.browse("_http._tcp.");
//   avahi.browseTypes();                            // the service-type enumeration
//
// Only IPv4 is asked for. Each found service is resolved once per report, with Avahi's time-out;
// at most `maxResolving` resolutions run at a time, further ones are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class DNSSDBrowser {
public:
    static constexpr std::size_t maxResolving = 128;

    struct Resolution {
        std::string type;  // with the trailing dot: "_http._tcp."
        std::string name;
        std::optional<std::string> host;
        std::vector<std::string> ips;       // dotted IPv4
        std::vector<std::uint8_t> txt;      // the raw record: length byte, bytes, ...
        int port = 0;
    };
    struct Events {
        // A service of a browsed type (type with the trailing dot).
        std::function<void(const std::string& type, const std::string& name)> found;
        std::function<void(const std::string& type, const std::string& name)> removed;
        // A type of the enumeration, in the platform's pseudo-service form: name "_http",
        // reported type "_tcp.local.".
        std::function<void(const std::string& name, const std::string& reportedType)> typeFound;
        std::function<void(const Resolution& resolution)> resolved;
    };

    explicit DNSSDBrowser(Events events);
    ~DNSSDBrowser();  // stops
    DNSSDBrowser(const DNSSDBrowser&) = delete;
    DNSSDBrowser& operator=(const DNSSDBrowser&) = delete;

    // Connects to the daemon; none on success, else why browsing is not possible (German).
    std::optional<std::string> start();
    void browse(const std::string& type);
    void browseTypes();
    // Ends every browser and resolution; no event comes after it returns.
    void stop();
    bool isRunning() const;

    // The text shown when no daemon answers.
    static constexpr const char* noDaemonText =
        "Bonjour-Suche nicht möglich: Der Avahi-Dienst (avahi-daemon) läuft auf diesem Rechner nicht.";

private:
    struct Session;
    Events events_;
    std::unique_ptr<Session> session_;
};

}  // namespace qv
