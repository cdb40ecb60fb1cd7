#include "Quorvantis/devicenaming/DeviceNames.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qv {

std::optional<std::string> DeviceNames::clean(const std::string& name) {
    const auto text = icu::UnicodeString::fromUTF8(name);
    // A byte sequence that is not UTF-8 comes back as U+FFFD; the name is refused then.
    if (text.indexOf(static_cast<UChar32>(0xFFFD)) >= 0 && name.find("\xEF\xBF\xBD") == std::string::npos)
        return std::nullopt;
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1)))) end = text.moveIndex32(end, -1);
    const icu::UnicodeString trimmed = text.tempSubStringBetween(start, end);
    const int32_t characters = trimmed.countChar32();
    if (characters == 0 || characters > 64) return std::nullopt;
    for (int32_t i = 0; i < trimmed.length(); i = trimmed.moveIndex32(i, 1)) {
        switch (u_charType(trimmed.char32At(i))) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR:
            case U_SURROGATE:
            case U_PRIVATE_USE_CHAR:
            case U_UNASSIGNED:
                return std::nullopt;
            default:
                break;
        }
    }
    std::string result;
    trimmed.toUTF8String(result);
    return result;
}

}  // namespace qv
