#include "core/foundation/TextTemplate.h"

namespace qv {

std::string L(std::string_view templateText, const std::map<std::string, std::string>& values) {
    std::string result(templateText);
    for (const auto& [key, value] : values) {
        const std::string placeholder = "{" + key + "}";
        size_t pos = result.find(placeholder);
        while (pos != std::string::npos) {
            result.replace(pos, placeholder.size(), value);
            // Go on after the inserted value: a value holding its own placeholder must not loop.
            pos = result.find(placeholder, pos + value.size());
        }
    }
    return result;
}

}  // namespace qv
