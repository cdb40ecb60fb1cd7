#include "Quorvantis/network/SortKey.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qv {

std::string lowerCased(const std::string& text) {
    auto unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

}  // namespace qv
