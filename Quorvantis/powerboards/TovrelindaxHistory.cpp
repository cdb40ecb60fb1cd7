// The fifteen-minute current history of a board: one sample per good monitoring answer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "platform/Clock.h"

namespace qv {
namespace {

// Drops the samples older than the cutoff, but only once the oldest has fallen out: at one sample
// a second the list is usually still inside its window.
void trim(std::vector<TovrelindaxStore::Sample>& samples, Clock::WallTime cutoff) {
    if (samples.empty() || samples.front().date >= cutoff) return;
    std::erase_if(samples, [cutoff](const TovrelindaxStore::Sample& sample) { return sample.date < cutoff; });
}

}  // namespace

void TovrelindaxStore::record(RackState& state, const Tovrelindax::MonitoringData& data, Clock::WallTime at,
                              double historyLength) {
    const auto cutoff = at - std::chrono::duration_cast<Clock::WallTime::duration>(fromSeconds(historyLength));
    std::vector<double> input;
    input.reserve(4);
    for (const char* key : {"L1_Current", "L2_Current", "L3_Current", "N_Current"})
        input.push_back(data.input(key).value_or(0.0));
    state.inputHistory.push_back(Sample{at, std::move(input)});
    trim(state.inputHistory, cutoff);
    for (const auto& channel : data.channels) {
        auto& samples = state.channelHistory[channel.number];
        samples.push_back(Sample{at,
                                 {channel.current.value.value_or(0.0), channel.residualCurrent.value.value_or(0.0) * 1000.0}});
        trim(samples, cutoff);
    }
}

}  // namespace qv
