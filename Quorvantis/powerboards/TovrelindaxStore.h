#pragma once
// The networked power-distribution boards known to this program, as the power plan and the
// connector ratings read them: each board as last announced and its last monitoring answer.
// Boards are added by the board discovery; without it the store stays empty.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct TovrelindaxRack {
    std::string mac;  // the board's identity
    std::string name, hostname;
    std::vector<double> currents;  // L1, L2, L3 as announced; may be shorter
    Clock::WallTime lastSeen{};

    // name, else hostname, else "Tovrelindax " and the last six characters of the MAC upper-cased.
    std::string displayName() const;
};

struct TovrelindaxMonitoringData {
    std::map<std::string, double> inputs;  // input name ("L1_Current", "SourceCapacity", ...) -> value
    std::optional<double> input(const std::string& name) const;
};

class TovrelindaxStore {
public:
    struct RackState {
        TovrelindaxRack rack;
        std::optional<TovrelindaxMonitoringData> data;
        const std::string& id() const { return rack.mac; }
    };

    static TovrelindaxStore& shared();

    std::vector<RackState> racks;  // in the store's order

    // Distributor name -> hardware address of its power board. Starts with the setting
    // "qv.distributorMap" outside client mode and empty on a client (the server's is mirrored).
    const std::map<std::string, std::string>& distributorMap() const { return distributorMap_; }
    // Stores the map through the settings store (a synchronized setting on a client).
    void setDistributorMap(std::map<std::string, std::string> map);
    static constexpr const char* distributorMapKey = "qv.distributorMap";

private:
    // `client`: the map is the server's and arrives through the mirror.
    explicit TovrelindaxStore(bool client);
    std::map<std::string, std::string> distributorMap_;
};

}  // namespace qv
