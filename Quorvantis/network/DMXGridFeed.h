#pragma once
// What the DMX channel grid shows when it does not read the local monitor: the senders in the order
// shown, the id of the sender whose values `data` holds, the values (element 0 is channel 1) and
// whether an Art-Net node reports the universe among its active outputs. A client builds one from
// each answer of its server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/DMXSourceView.h"

namespace qv {

struct DMXGridFeed {
    std::vector<DMXSourceView> sources;
    std::optional<std::string> selected;
    std::vector<std::uint8_t> data;
    bool nodeOutput = false;

    bool operator==(const DMXGridFeed&) const = default;
};

}  // namespace qv
