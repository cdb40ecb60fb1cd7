#include "core/foundation/CountText.h"

namespace qv {

std::string_view countNoun(long long count, std::string_view singular, std::string_view plural) {
    return count == 1 ? singular : plural;
}

std::string countText(long long count, std::string_view singular, std::string_view plural) {
    std::string text = std::to_string(count);
    text += ' ';
    text += countNoun(count, singular, plural);
    return text;
}

}  // namespace qv
