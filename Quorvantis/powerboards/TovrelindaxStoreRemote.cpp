#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

// Stand-in until the client mirror lands.
namespace qv {

TovrelindaxRemoteState TovrelindaxStore::remoteState() const { return {running_, distributorMap_, {}}; }

std::vector<std::string> TovrelindaxStore::applyRemote(const TovrelindaxRemoteState&) { return {}; }

std::optional<TovrelindaxHistoryRemote> TovrelindaxStore::remoteHistory(const std::string&) const {
    return std::nullopt;
}

void TovrelindaxStore::applyRemoteHistory(const TovrelindaxHistoryRemote&) {}

void TovrelindaxStore::record(RackState&, const Tovrelindax::MonitoringData&, Clock::WallTime, double) {}

}  // namespace qv
