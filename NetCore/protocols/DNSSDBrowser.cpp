#include "NetCore/protocols/DNSSDBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <atomic>

namespace qv {

namespace {

// Avahi names types without the trailing dot; the browser's users with it.
std::string avahiTypeName(const std::string& type) {
    return !type.empty() && type.back() == '.' ? type.substr(0, type.size() - 1) : type;
}

std::string dottedTypeName(const char* type) { return std::string(type ? type : "") + "."; }

}  // namespace

struct DNSSDBrowser::Session {
    const Events* events = nullptr;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    std::atomic<std::size_t> resolving{0};

    static void onClient(AvahiClient*, AvahiClientState, void*) {}

    static void onService(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                          const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<Session*>(data);
        if (!name || !type) return;
        if (event == AVAHI_BROWSER_NEW) {
            if (self->events->found) self->events->found(dottedTypeName(type), name);
            if (self->resolving.load() >= maxResolving) return;
            if (avahi_service_resolver_new(self->client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                           AvahiLookupFlags(0), onResolved, self))
                ++self->resolving;
        } else if (event == AVAHI_BROWSER_REMOVE) {
            if (self->events->removed) self->events->removed(dottedTypeName(type), name);
        }
    }

    static void onType(AvahiServiceTypeBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char* type,
                       const char*, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<Session*>(data);
        if (event != AVAHI_BROWSER_NEW || !type || !self->events->typeFound) return;
        const std::string text = type;
        const auto dot = text.find('.');
        if (dot == std::string::npos) return;
        self->events->typeFound(text.substr(0, dot), text.substr(dot + 1) + ".local.");
    }

    static void onResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                           const char* name, const char* type, const char*, const char* host, const AvahiAddress* address,
                           uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<Session*>(data);
        if (event == AVAHI_RESOLVER_FOUND && name && type && self->events->resolved) {
            Resolution resolution;
            resolution.type = dottedTypeName(type);
            resolution.name = name;
            if (host) resolution.host = host;
            if (address && address->proto == AVAHI_PROTO_INET) {
                char text[AVAHI_ADDRESS_STR_MAX];
                resolution.ips.push_back(avahi_address_snprint(text, sizeof text, address));
            }
            resolution.port = port;
            // Avahi keeps the list in reverse order of the record.
            std::vector<AvahiStringList*> entries;
            for (auto* entry = txt; entry; entry = avahi_string_list_get_next(entry)) entries.push_back(entry);
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                const auto size = std::min<std::size_t>(avahi_string_list_get_size(*it), 255);
                resolution.txt.push_back(static_cast<std::uint8_t>(size));
                const auto* bytes = avahi_string_list_get_text(*it);
                resolution.txt.insert(resolution.txt.end(), bytes, bytes + size);
            }
            self->events->resolved(resolution);
        }
        avahi_service_resolver_free(resolver);
        --self->resolving;
    }
};

DNSSDBrowser::DNSSDBrowser(Events events) : events_(std::move(events)) {}

DNSSDBrowser::~DNSSDBrowser() { stop(); }

std::optional<std::string> DNSSDBrowser::start() {
    stop();
    auto session = std::make_unique<Session>();
    session->events = &events_;
    session->poll = avahi_threaded_poll_new();
    if (!session->poll) return std::string(noDaemonText);
    int error = 0;
    session->client = avahi_client_new(avahi_threaded_poll_get(session->poll), AvahiClientFlags(0), Session::onClient,
                                       session.get(), &error);
    if (!session->client) {
        avahi_threaded_poll_free(session->poll);
        if (error == AVAHI_ERR_NO_DAEMON) return std::string(noDaemonText);
        return "Bonjour-Suche nicht möglich: " + std::string(avahi_strerror(error));
    }
    if (avahi_threaded_poll_start(session->poll) < 0) {
        avahi_client_free(session->client);
        avahi_threaded_poll_free(session->poll);
        return std::string(noDaemonText);
    }
    session_ = std::move(session);
    return std::nullopt;
}

void DNSSDBrowser::browse(const std::string& type) {
    if (!session_) return;
    avahi_threaded_poll_lock(session_->poll);
    avahi_service_browser_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, avahiTypeName(type).c_str(), "local",
                              AvahiLookupFlags(0), Session::onService, session_.get());
    avahi_threaded_poll_unlock(session_->poll);
}

void DNSSDBrowser::browseTypes() {
    if (!session_) return;
    avahi_threaded_poll_lock(session_->poll);
    avahi_service_type_browser_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, "local", AvahiLookupFlags(0),
                                   Session::onType, session_.get());
    avahi_threaded_poll_unlock(session_->poll);
}

void DNSSDBrowser::stop() {
    if (!session_) return;
    avahi_threaded_poll_stop(session_->poll);
    // Frees the browsers and resolvers with the client.
    avahi_client_free(session_->client);
    avahi_threaded_poll_free(session_->poll);
    session_.reset();
}

bool DNSSDBrowser::isRunning() const { return session_ != nullptr; }

}  // namespace qv
