#include "Quorvantis/remote/ConfigTransfer.h"

namespace qv {

bool ConfigTransfer::include(std::string_view key) {
    for (std::string_view excluded : {"detailTab", "chartWindow", "lighting2.tab", "network2.tab", "live.minMaxSource",
                                      "ma.saves.imported", "ma.stats.imported", "sound.enabled"}) {
        if (key == excluded) return false;
    }
    for (std::string_view prefix : {"NS", "com_apple", "Apple", "WebKit", "legacy.", "subtab.", "web.sessions",
                                    "netHealth.knownAdapters", "devices.demoRemoved"}) {
        if (key.substr(0, prefix.size()) == prefix) return false;
    }
    return true;
}

}  // namespace qv
