// The network monitor's side of the power-board store: the store starts with the monitor and
// keeps it weakly for its adapters and its event log.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {

void TovrelindaxStore::start(NetworkMonitor& network) {
    // Adapters that are left out unless chosen (fixed for this run: later changes count at the next start).
    const auto& chosen = network.config().interfaces;
    std::set<std::string> excluded;
    for (const auto& adapter : network.interfaces())
        if (adapter.isAutoExcluded() && std::find(chosen.begin(), chosen.end(), adapter.name) == chosen.end())
            excluded.insert(adapter.name);
    const std::weak_ptr<NetworkMonitor*> weak = network.handle();
    NetworkLink link;
    link.alive = [weak] {
        const auto monitor = weak.lock();
        return monitor && *monitor;
    };
    link.log = [weak](LogLevel level, const std::string& text, bool cleared) {
        const auto monitor = weak.lock();
        if (!monitor || !*monitor) return;
        (*monitor)->log(level == LogLevel::warning ? NetEvent::Level::warning : NetEvent::Level::info, text, "Strom",
                        cleared);
    };
    link.acceptInterface = [excluded](const std::string& name) { return !excluded.contains(name); };
    start(std::move(link));
}

}  // namespace qv
