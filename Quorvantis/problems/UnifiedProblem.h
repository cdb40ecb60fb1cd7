#pragma once
// One entry of the unified problem list: where it belongs, how bad it is, what it is about, since
// when, which page opens it, whether it is acknowledged and how an acknowledgement reaches the
// engine that owns it. Rebuilt on every call of ProblemCollector::all; never stored.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorvantis/base/NetSeverity.h"
#include "Quorvantis/base/ModernPage.h"
#include "platform/Clock.h"

namespace qv {

struct UnifiedProblem {
    enum class Area { power, network, lighting, services };

    // An open problem of the network health engine under its key.
    struct NetAck {
        std::string key;
        bool operator==(const NetAck&) const = default;
    };
    // A meter alarm: the meter and the rule, no rule for the communication loss.
    struct PowerAck {
        std::string meterID;
        std::optional<std::string> ruleID;
        bool operator==(const PowerAck&) const = default;
    };
    using Ack = std::variant<NetAck, PowerAck>;

    std::string id;
    Area area = Area::power;
    NetSeverity severity = NetSeverity::info;
    std::string source;
    std::string text;
    std::optional<Clock::WallTime> since;
    ModernPage page;
    bool acknowledged = false;
    std::string ackNote;
    std::optional<Ack> ack;
    std::optional<std::string> itemKey;

    // Above info and not acknowledged: what counts as open.
    bool isOpen() const { return severity > NetSeverity::info && !acknowledged; }
};

// "Strom", "Netzwerk", "Licht", "Dienste".
std::string_view label(UnifiedProblem::Area area);
std::optional<UnifiedProblem::Area> unifiedArea(std::string_view label);

// A set of entries chosen for acknowledgement, with a fresh id each time.
struct AckBatch {
    std::string id;
    std::vector<UnifiedProblem> problems;
    static AckBatch of(std::vector<UnifiedProblem> problems);
};

}  // namespace qv
