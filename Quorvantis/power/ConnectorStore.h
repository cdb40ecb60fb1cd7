#pragma once
// The supply connector of every feed ("meter:" + meter id, "rack:" + board MAC) and the rating
// that judges its load, stored under the setting "power.connectors".
//
//   auto& connectors = ConnectorStore::shared();
//   connectors.set("meter:" + id, PowerConnector::find("cee63"));
//   connectors.rating("meter:" + id)->amps;      // 63
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/ClientMode.h"

namespace qv {

struct PowerConnector {
    std::string id, name;
    double amps = 0;  // per phase

    bool operator==(const PowerConnector&) const = default;
    static const std::vector<PowerConnector>& library();
    // The catalogue connector of exactly this id; none for "custom" and any other text.
    static std::optional<PowerConnector> find(const std::string& id);
};

struct ConnectorRemoteState;

class ConnectorStore {
public:
    struct Entry {
        std::string connector;  // catalogue id or "custom"
        double amps = 0;
        bool operator==(const Entry&) const = default;
    };
    struct Rating {
        std::string name;
        double amps = 0;
        bool reported = false;  // a capacity the power board reported about itself
    };

    static constexpr const char* key = "power.connectors";

    static ConnectorStore& shared();
    // Loads the stored map, except on a `client`, whose map is the server's (fixed for the
    // process's life).
    explicit ConnectorStore(bool client = ClientMode::active());
    ~ConnectorStore();

    const std::map<std::string, Entry>& entries() const { return entries_; }
    void setEntries(std::map<std::string, Entry> entries);  // replaces and saves
    void set(const std::string& item, const std::optional<PowerConnector>& connector);
    std::optional<Rating> rating(const std::string& item) const;
    void save();
    void reload();
    // A client takes over the server's map (nothing happens when it is the same).
    void applyRemote(const ConnectorRemoteState& state);
    // The mirror "connectors" (5 s) on both sides and, not on a `client`, the reload after a client
    // wrote "power.connectors". Once per process; main queue.
    static void registerRemote(bool client);

    // The stored form: members that are not a whole entry are left out and listed in `unreadable`.
    static std::map<std::string, Entry> decode(const nlohmann::json& json, nlohmann::json* unreadable = nullptr);

private:
    std::optional<nlohmann::json> readStored(bool& valid) const;

    std::map<std::string, Entry> entries_;
    // Members of the stored map that could not be read: written back on every save, so that a
    // save never erases what this version did not understand, until their key is set anew.
    std::unique_ptr<nlohmann::json> unreadable_;
};

// The server's connector choices as the mirror "connectors" carries them: {"entries": {...}}.
struct ConnectorRemoteState {
    std::map<std::string, ConnectorStore::Entry> entries;
    nlohmann::json toJSON() const;
    // None unless "entries" is an object of whole entries.
    static std::optional<ConnectorRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
