// The short problem texts of one board, as the board views, the problem list and the web API show them.
#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <fmt/format.h>

namespace qv {
std::vector<std::string> TovrelindaxStore::RackState::problems() const {
    std::vector<std::string> list;
    if (!data) return list;
    for (const auto& channel : data->channels) {
        const auto head = "K" + std::to_string(channel.number) + " " + channel.name + ": ";
        const auto& remote = channel.breakerRemote;
        if (remote.enabled && remote.value && *remote.value == 0)
            list.push_back(head + "Schalter aus");
        else if (Tovrelindax::isProblem(channel.current.status))
            list.push_back(head + Tovrelindax::text(channel.current.status) + " (" +
                           fmt::format("{:.1f} A", channel.current.value.value_or(0)) + ")");
        const auto& residual = channel.residualCurrent;
        if (Tovrelindax::isProblem(residual.status))
            list.push_back(head + "Fehlerstrom " + fmt::format("{:.0f} mA", residual.value.value_or(0) * 1000));
    }
    for (const auto& [key, module] : data->breakers)
        if (Tovrelindax::isProblem(module.monitoring.status))
            list.push_back((module.name.empty() ? key : module.name) + ": " + Tovrelindax::text(module.monitoring.status));
    return list;
}

}  // namespace qv
