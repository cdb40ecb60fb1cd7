// The board store's side of the client mirror: the boards as the server sends them every second,
// their take-over on a client, and the one-time transfer of a board's history.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {
namespace {

// The fetched samples older than the first local one, then the local ones: samples recorded on
// the client while the request was under way stay, and no moment appears twice.
std::vector<TovrelindaxStore::Sample> merged(const std::vector<TovrelindaxStore::Sample>& fetched,
                                             std::vector<TovrelindaxStore::Sample> local) {
    const auto first = local.empty() ? Clock::WallTime::max() : local.front().date;
    std::vector<TovrelindaxStore::Sample> result;
    result.reserve(fetched.size() + local.size());
    for (const auto& sample : fetched)
        if (sample.date < first) result.push_back(sample);
    result.insert(result.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
    return result;
}

}  // namespace

TovrelindaxRemoteState TovrelindaxStore::remoteState() const {
    TovrelindaxRemoteState state{running_, distributorMap_, {}};
    state.racks.reserve(racks.size());
    for (const auto& board : racks) state.racks.push_back({board.rack, board.data, board.error, board.lastData});
    return state;
}

std::vector<std::string> TovrelindaxStore::applyRemote(const TovrelindaxRemoteState& state) {
    if (state.running != running_) running_ = state.running;
    if (state.distributorMap != distributorMap_) setDistributorMap(state.distributorMap);

    std::vector<RackState> next;
    next.reserve(state.racks.size());
    for (const auto& entry : state.racks) {
        const auto local = std::find_if(racks.begin(), racks.end(),
                                        [&](const RackState& board) { return board.rack.mac == entry.rack.mac; });
        RackState board;
        if (local != racks.end()) board = std::move(*local);
        board.rack = entry.rack;
        board.error = entry.error;
        if (entry.data && entry.lastData && board.lastData != entry.lastData) {
            board.data = entry.data;
            record(board, *entry.data, *entry.lastData, defaultHistoryLength);
        }
        board.lastData = entry.lastData;
        next.push_back(std::move(board));
    }
    racks = std::move(next);
    noteRacks();

    std::vector<std::string> missing;
    for (const auto& board : racks)
        if (board.inputHistory.size() < 2) missing.push_back(board.rack.mac);
    return missing;
}

std::optional<TovrelindaxHistoryRemote> TovrelindaxStore::remoteHistory(const std::string& mac) const {
    for (const auto& board : racks)
        if (board.rack.mac == mac) return TovrelindaxHistoryRemote{mac, board.inputHistory, board.channelHistory};
    return std::nullopt;
}

void TovrelindaxStore::applyRemoteHistory(const TovrelindaxHistoryRemote& history) {
    const auto board = std::find_if(racks.begin(), racks.end(),
                                    [&](const RackState& state) { return state.rack.mac == history.mac; });
    if (board == racks.end()) return;
    board->inputHistory = merged(history.input, std::move(board->inputHistory));
    noteRacks();
    for (const auto& [number, samples] : history.channels) {
        auto& local = board->channelHistory[number];
        local = merged(samples, std::move(local));
    }
    if (!history.channels.empty()) noteRacks();
}

}  // namespace qv
