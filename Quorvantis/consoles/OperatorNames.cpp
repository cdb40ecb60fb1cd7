#include "Quorvantis/consoles/OperatorNames.h"

#include "core/foundation/UTF8Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qv::OperatorNames {
namespace {

Source& operatorNameSource() {
    static Source source;
    return source;
}

void hideOperatorNamesIn(nlohmann::json& value, const std::vector<std::string>& list) {
    if (value.is_string()) {
        value = hide(value.get_ref<const std::string&>(), list);
    } else if (value.is_array() || value.is_object()) {
        for (auto& element : value) hideOperatorNamesIn(element, list);
    }
}

}  // namespace

void setSource(Source source) { operatorNameSource() = std::move(source); }

std::vector<std::string> names() {
    std::vector<std::string> list = operatorNameSource() ? operatorNameSource()() : std::vector<std::string>{};
    std::erase_if(list, [](const std::string& name) { return utf8Length(name) < 2; });
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        const auto la = utf8Length(a), lb = utf8Length(b);
        return la != lb ? la > lb : a < b;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

std::string hide(const std::string& text, const std::vector<std::string>& list) {
    std::string result = text;
    for (const auto& name : list) {
        if (name.empty()) continue;
        for (auto at = result.find(name); at != std::string::npos; at = result.find(name, at + std::string(placeholder).size()))
            result.replace(at, name.size(), placeholder);
    }
    return result;
}

std::vector<std::uint8_t> hide(const std::vector<std::uint8_t>& body) {
    const auto list = names();
    if (list.empty()) return body;
    const std::string text(body.begin(), body.end());
    if (std::none_of(list.begin(), list.end(), [&text](const std::string& n) { return text.find(n) != std::string::npos; }))
        return body;
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return body;
    hideOperatorNamesIn(value, list);
    const std::string written = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return {written.begin(), written.end()};
}

}  // namespace qv::OperatorNames
