// Cached port names, VLANs and MAC addresses (NetInterface::hardwareNames, vlans, macAddress).
#include "NetCore/interfaces/InterfaceCaches.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/interfaces/SysfsNet.h"

namespace qv {

namespace {

template <typename Table>
struct TimedCache {
    std::mutex lock;
    std::optional<std::pair<InterfaceCaches::TimePoint, Table>> value;

    std::optional<Table> fresh(InterfaceCaches::TimePoint now) {
        std::lock_guard guard(lock);
        if (value && now - value->first < InterfaceCaches::maxAge) return value->second;
        return std::nullopt;
    }
    void store(InterfaceCaches::TimePoint at, const Table& table) {
        std::lock_guard guard(lock);
        value.emplace(at, table);
    }
    void clear() {
        std::lock_guard guard(lock);
        value.reset();
    }
};

struct MacCache {
    std::mutex lock;
    std::map<std::string, std::vector<std::uint8_t>> byName;
};

// Created on first use, never destroyed: other static objects may still ask at exit.
TimedCache<std::map<std::string, std::string>>& namesCache() {
    static auto* cache = new TimedCache<std::map<std::string, std::string>>();
    return *cache;
}
TimedCache<std::map<std::string, NetInterface::VLAN>>& vlanCache() {
    static auto* cache = new TimedCache<std::map<std::string, NetInterface::VLAN>>();
    return *cache;
}
MacCache& macCache() {
    static auto* cache = new MacCache();
    return *cache;
}

struct Settings {
    std::mutex lock;
    InterfaceCaches::Sources sources;
    InterfaceCaches::Clock clock;
};
Settings& settings() {
    static auto* value = new Settings();
    return *value;
}

}  // namespace

InterfaceCaches::Sources InterfaceCaches::sources() {
    std::lock_guard guard(settings().lock);
    return settings().sources;
}

InterfaceCaches::TimePoint InterfaceCaches::now() {
    Clock clock;
    {
        std::lock_guard guard(settings().lock);
        clock = settings().clock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

void InterfaceCaches::useSourcesForTesting(Sources sources) {
    {
        std::lock_guard guard(settings().lock);
        settings().sources = std::move(sources);
    }
    clearForTesting();
}

void InterfaceCaches::useClockForTesting(Clock clock) {
    {
        std::lock_guard guard(settings().lock);
        settings().clock = std::move(clock);
    }
    clearForTesting();
}

void InterfaceCaches::clearForTesting() {
    namesCache().clear();
    vlanCache().clear();
    std::lock_guard guard(macCache().lock);
    macCache().byName.clear();
}

std::map<std::string, std::string> NetInterface::hardwareNames() {
    if (auto cached = namesCache().fresh(InterfaceCaches::now())) return std::move(*cached);
    const auto table = SysfsNet(InterfaceCaches::sources().sysClassNet).hardwarePorts();
    namesCache().store(InterfaceCaches::now(), table);
    return table;
}

std::map<std::string, NetInterface::VLAN> NetInterface::vlans() {
    if (auto cached = vlanCache().fresh(InterfaceCaches::now())) return std::move(*cached);
    const auto sources = InterfaceCaches::sources();
    auto table = parseProcVLANs(SysfsNet::readSmallFile(sources.vlanConfig));
    if (!table.empty()) {
        // The name a user gives a VLAN on this system is the interface's alias.
        const SysfsNet sysfs(sources.sysClassNet);
        for (auto& [device, vlan] : table) vlan.userName = sysfs.alias(device);
    }
    vlanCache().store(InterfaceCaches::now(), table);
    return table;
}

void NetInterface::invalidateVLANCache() { vlanCache().clear(); }

std::vector<std::uint8_t> NetInterface::macAddress(const std::string& name) {
    {
        std::lock_guard guard(macCache().lock);
        const auto found = macCache().byName.find(name);
        if (found != macCache().byName.end()) return found->second;
    }
    const auto bytes = SysfsNet(InterfaceCaches::sources().sysClassNet).macAddress(name);
    std::lock_guard guard(macCache().lock);
    macCache().byName[name] = bytes;
    return bytes;
}

}  // namespace qv
