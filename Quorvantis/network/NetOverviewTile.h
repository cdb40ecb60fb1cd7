#pragma once
// One tile of an overview page: a title with its symbol, a large value, an optional status dot and
// a caption line (empty: none). The network and the lighting overview build their tiles from it.
#include "Quorvantis/base/StatusLevel.h"

#include <optional>
#include <string>

namespace qv {

struct NetOverviewTile {
    std::string title;
    std::string value;
    std::string symbol;  // symbol name
    std::optional<StatusLevel> level;
    std::string caption;
    bool operator==(const NetOverviewTile&) const = default;
};

}  // namespace qv
