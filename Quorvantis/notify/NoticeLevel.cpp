#include "Quorvantis/notify/NoticeLevel.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<NoticeLevel, 4> allLevels = {NoticeLevel::cleared, NoticeLevel::info, NoticeLevel::warning,
                                                  NoticeLevel::alarm};
}  // namespace

std::string_view rawValue(NoticeLevel level) {
    switch (level) {
    case NoticeLevel::cleared: return "cleared";
    case NoticeLevel::info: return "info";
    case NoticeLevel::warning: return "warning";
    case NoticeLevel::alarm: return "alarm";
    }
    return "info";
}

NoticeLevel noticeLevelFromRawValue(std::string_view text) {
    for (auto level : allLevels)
        if (rawValue(level) == text) return level;
    return NoticeLevel::info;
}

std::string_view emoji(NoticeLevel level) {
    switch (level) {
    case NoticeLevel::cleared: return "\u2705";
    case NoticeLevel::info: return "\u2139\uFE0F";
    case NoticeLevel::warning: return "\U0001F7E0";
    case NoticeLevel::alarm: return "\U0001F534";
    }
    return "\u2139\uFE0F";
}

std::string_view word(NoticeLevel level) {
    switch (level) {
    case NoticeLevel::cleared: return "Behoben";
    case NoticeLevel::info: return "";
    case NoticeLevel::warning: return "Warnung";
    case NoticeLevel::alarm: return "Alarm";
    }
    return "";
}

std::string title(NoticeLevel level, std::string_view text, bool withEmoji, bool withWord) {
    std::string result;
    if (withEmoji) {
        result += emoji(level);
        result += ' ';
    }
    if (withWord && !word(level).empty()) {
        result += word(level);
        result += " \u2013 ";
    }
    result += text;
    return result;
}

}  // namespace qv
