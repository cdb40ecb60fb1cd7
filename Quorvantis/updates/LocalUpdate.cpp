#include "Quorvantis/updates/LocalUpdate.h"

#include <charconv>

namespace qv {

long long LocalUpdate::build(std::string_view version) {
    std::string_view number = version;
    const auto open = version.rfind('('), close = version.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close)
        number = version.substr(open + 1, close - open - 1);
    if (!number.empty() && number[0] == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number[0] == '-') return 0;  // one sign only
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) return 0;
    return value;
}

}  // namespace qv
