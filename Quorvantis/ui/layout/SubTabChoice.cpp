#include "Quorvantis/ui/layout/SubTabChoice.h"

namespace qv {

SubTabChoice SubTabChoice::resolve(const std::vector<std::string>& titles, const std::optional<std::string>& stored) {
    if (titles.empty()) return {std::nullopt, {}};
    // Nothing stored reads as the first title.
    const std::string wanted = stored.value_or(titles.front());
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == wanted) return {i, wanted};
    return {0, titles.front()};
}

}  // namespace qv
