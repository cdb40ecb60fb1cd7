#include "core/meters/MeasuredValue.h"

#include <string_view>

namespace qv {

std::string MeasuredValue::name() const {
    std::string text(title(group));
    if (!channel.empty()) {
        text += ' ';
        text += channel;
    }
    return text;
}

}  // namespace qv

std::size_t std::hash<qv::MeasuredValue>::operator()(const qv::MeasuredValue& value) const noexcept {
    std::size_t seed = std::hash<int>{}(value.address);
    const auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<int>{}(static_cast<int>(value.group)));
    mix(std::hash<std::string>{}(value.channel));
    mix(std::hash<int>{}(static_cast<int>(value.unit)));
    return seed;
}
