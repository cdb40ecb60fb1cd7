// One time line of the network event log and the meters' alarm events, newest first.
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/api/WebAPIMeterJSON.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <algorithm>

namespace qv::WebAPI {
namespace {

constexpr std::size_t kEventsShown = 150;
constexpr std::size_t kEventsPerMeter = 80;

struct TimelineEntry {
    double time = 0;
    std::string source, level, text;
    bool cleared = false;
};

}  // namespace

nlohmann::ordered_json events(DeviceStore* store, NetworkMonitor* network) {
    std::vector<TimelineEntry> entries;
    if (network) {
        const auto& log = network->events();
        for (std::size_t i = 0; i < log.size() && i < kEventsShown; ++i) {
            const auto& e = log[i];
            const bool info = e.level == NetEvent::Level::info;
            const bool cleared = info && (e.cleared == std::optional<bool>(true) || e.text.rfind("Behoben: ", 0) == 0);
            entries.push_back({unixTime(e.date), e.source, std::string(NetEvent::rawValue(e.level)), e.text, cleared});
        }
    }
    if (store)
        for (const auto& monitor : store->allMonitors()) {
            const auto& log = monitor->alarms().events();
            for (std::size_t i = 0; i < log.size() && i < kEventsPerMeter; ++i) {
                const auto entry = WebAPIMeterJSON::alarmEventEntry(log[i]);
                entries.push_back({entry["time"].get<double>(), monitor->device().name,
                                   entry["level"].get<std::string>(), entry["text"].get<std::string>(),
                                   entry["cleared"].get<bool>()});
            }
        }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.time > b.time; });
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < entries.size() && i < kEventsShown; ++i) {
        const auto& e = entries[i];
        list.push_back({{"time", e.time}, {"source", e.source}, {"level", e.level}, {"text", e.text}, {"cleared", e.cleared}});
    }
    return {{"events", std::move(list)}};
}

}  // namespace qv::WebAPI
