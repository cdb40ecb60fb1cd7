#include "core/modbus/JanitzaMinMax.h"

#include <cmath>

namespace qv {

const std::vector<JanitzaMinMax::Entry>& JanitzaMinMax::entries() {
    static const std::vector<Entry> table = [] {
        std::vector<Entry> list;
        // Values with both extremes: live, min, minTime, max, maxTime.
        auto both = [&](int live, int min, int minTime, int max, int maxTime) {
            list.push_back({live, min, max, minTime, maxTime});
        };
        // Values whose meter keeps only the highest.
        auto highest = [&](int live, int max, int maxTime) { list.push_back({live, std::nullopt, max, std::nullopt, maxTime}); };
        both(19000, 3444, 10511, 2586, 10357);   // U L1-N
        both(19006, 3450, 10517, 2592, 10363);   // U L1-L2
        both(19002, 3446, 10513, 2588, 10359);   // U L2-N
        both(19008, 3452, 10519, 2594, 10365);   // U L2-L3
        both(19004, 3448, 10515, 2590, 10361);   // U L3-N
        both(19010, 3454, 10521, 2596, 10367);   // U L3-L1
        highest(19012, 3358, 10409);             // I L1
        highest(19020, 3366, 10417);             // P L1
        highest(19036, 3374, 10425);             // Q L1
        highest(19028, 3382, 10433);             // S L1
        highest(19014, 3360, 10411);             // I L2
        highest(19022, 3368, 10419);             // P L2
        highest(19038, 3376, 10427);             // Q L2
        highest(19030, 3384, 10435);             // S L2
        highest(19016, 3362, 10413);             // I L3
        highest(19024, 3370, 10421);             // P L3
        highest(19040, 3378, 10429);             // Q L3
        highest(19032, 3386, 10437);             // S L3
        highest(19018, 3364, 10415);             // I N
        highest(19026, 3372, 10423);             // P sum
        highest(19042, 3380, 10431);             // Q sum
        highest(19034, 3388, 10439);             // S sum
        both(19044, 3456, 10523, 3078, 10369);   // cos phi L1
        both(19110, 3472, 10539, 3094, 10385);   // THD U L1
        highest(19116, 3406, 10457);             // THD I L1
        both(19046, 3458, 10525, 3080, 10371);   // cos phi L2
        both(19112, 3474, 10541, 3096, 10387);   // THD U L2
        highest(19118, 3408, 10459);             // THD I L2
        both(19048, 3460, 10527, 3082, 10373);   // cos phi L3
        both(19114, 3476, 10543, 3098, 10389);   // THD U L3
        highest(19120, 3410, 10461);             // THD I L3
        both(19050, 3436, 10503, 2578, 10349);   // frequency
        return list;
    }();
    return table;
}

std::unordered_map<int, std::int32_t> JanitzaMinMax::decodeInts(std::span<const std::uint16_t> words, int start) {
    std::unordered_map<int, std::int32_t> result;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const std::uint32_t bits = (static_cast<std::uint32_t>(words[i]) << 16) | words[i + 1];
        result[start + static_cast<int>(i)] = static_cast<std::int32_t>(bits);
    }
    return result;
}

std::unordered_map<int, DeviceExtreme> JanitzaMinMax::assemble(const std::unordered_map<int, double>& values,
                                                               const std::unordered_map<int, std::int32_t>& times) {
    auto value = [&](const std::optional<int>& address) -> std::optional<double> {
        if (!address) return std::nullopt;
        const auto it = values.find(*address);
        if (it == values.end() || !std::isfinite(it->second)) return std::nullopt;
        return it->second;
    };
    auto time = [&](const std::optional<int>& address) -> std::optional<Clock::WallTime> {
        if (!address) return std::nullopt;
        const auto it = times.find(*address);
        if (it == times.end() || it->second < 1) return std::nullopt;
        return Clock::WallTime(std::chrono::seconds(it->second));
    };
    std::unordered_map<int, DeviceExtreme> result;
    for (const Entry& entry : entries())
        result[entry.live] = DeviceExtreme{value(entry.min), time(entry.minTime), value(entry.max), time(entry.maxTime)};
    return result;
}

}  // namespace qv
