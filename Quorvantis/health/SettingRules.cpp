#include "Quorvantis/health/SettingRules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace qv {
namespace {

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool isAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

bool isHostName(std::string_view text) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty() || text.size() > 253) return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('.', start), text.size());
        const auto label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> boundedList(const std::vector<std::string>& entries, std::size_t limit,
                                     bool (*valid)(std::string_view)) {
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        if (out.size() == limit) break;
        auto text = trimmed(entry);
        if (!valid(text) || std::find(out.begin(), out.end(), text) != out.end()) continue;
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

std::int32_t SettingRules::wholeSetting(std::optional<double> value, std::int32_t fallback) {
    if (!value || !std::isfinite(*value)) return fallback;
    const double whole = std::trunc(*value);
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(whole);
}

bool SettingRules::isHost(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    return isAddress(std::string(text)) || isHostName(text);
}

bool SettingRules::isFolderPath(std::string_view text) {
    if (text.empty() || text.front() != '/' || text.size() > maxPathBytes) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::size_t start = 1;
    while (start <= text.size()) {
        const auto end = std::min(text.find('/', start), text.size());
        const auto part = text.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> SettingRules::hostList(const std::vector<std::string>& entries) {
    return boundedList(entries, maxHosts, &SettingRules::isHost);
}

std::vector<std::string> SettingRules::folderList(const std::vector<std::string>& entries) {
    return boundedList(entries, maxFolders, &SettingRules::isFolderPath);
}

}  // namespace qv
