#pragma once
// A recorded deployment: its period, the meters that took part (id -> name) and, per meter, the
// samples the recorder took about once a minute, values keyed by register address. The energy
// computations read these fields only.
//
//   qv::Deployment d{.id = "…", .name = "Test", .start = t0, .end = t0 + 15min};
//   d.devices["6F1C…"] = "DC1-UMG";
//   d.samples["6F1C…"].push_back({t0, {{19068, 1000.0}}});
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct Deployment {
    struct Sample {
        Clock::WallTime date;
        std::map<int, double> values;
    };
    std::string id;
    std::string name;
    Clock::WallTime start{};
    std::optional<Clock::WallTime> end;  // none while the recording runs
    std::map<std::string, std::string> devices;          // meter id -> name
    std::map<std::string, std::vector<Sample>> samples;  // meter id -> samples in recorded order

    // A line of the deployment's log (a note, a meter's event).
    struct Event {
        Clock::WallTime date{};
        std::string source;
        std::string level;
        std::string text;
        bool operator==(const Event&) const = default;
    };
    std::string location;
    std::string notes;
    std::vector<Event> events;  // in recorded order
};

}  // namespace qv
