#pragma once
// The levels of messages for people, shared by notices, push messages and show mode, ordered from
// harmless to worst: cleared < info < warning < alarm.
#include <string>
#include <string_view>

namespace qv {

enum class NoticeLevel { cleared, info, warning, alarm };

// "cleared", "info", "warning", "alarm".
std::string_view rawValue(NoticeLevel level);
// The level named by `text`; info for any other text.
NoticeLevel noticeLevelFromRawValue(std::string_view text);
// "✅", "ℹ️", "🟠", "🔴".
std::string_view emoji(NoticeLevel level);
// "Behoben", none (empty) for info, "Warnung", "Alarm".
std::string_view word(NoticeLevel level);
// The title decorated by the level: with `withEmoji` the emoji and a blank, with `withWord` and a
// level that has a word the word and " – ", then the title.
std::string title(NoticeLevel level, std::string_view text, bool withEmoji, bool withWord);

}  // namespace qv
