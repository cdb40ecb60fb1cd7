#include "Quorvantis/meters/MeterJournal.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qv {

bool MeterJournal::spaced(Clock::WallTime now) const {
    return writtenAt == Clock::WallTime::min() || toSeconds(now - writtenAt) >= spacing;
}

std::optional<std::string> MeterJournal::note(const std::string& text, Clock::WallTime now) {
    if (text == pending.value_or(written)) return std::nullopt;
    ++changes;
    if (spaced(now)) return take(text, now);
    pending = text;
    return std::nullopt;
}

std::optional<std::string> MeterJournal::flush(Clock::WallTime now) {
    if (!pending || !spaced(now)) return std::nullopt;
    return take(*pending, now);
}

std::string MeterJournal::take(const std::string& text, Clock::WallTime now) {
    const std::string line = changes >= 2 ? text + " (" + std::to_string(changes) + " Wechsel)" : text;
    written = text;
    writtenAt = now;
    pending.reset();
    changes = 0;
    return line;
}

std::string MeterJournal::oneLine(std::string_view text) {
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString clean;
    bool blank = false;  // a blank is owed before the next visible character
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        i += U16_LENGTH(c);
        const auto type = u_charType(c);
        if (c == 0x20 || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) {
            blank = !clean.isEmpty();
            continue;
        }
        if (blank) clean.append(static_cast<UChar>(0x20));
        blank = false;
        clean.append(c);
    }
    // Count what the user sees as characters (a letter with its accents is one).
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        characters->setText(clean);
        std::size_t count = 0;
        int32_t cut = -1;
        for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
            ++count;
            if (count == longestLine - 1) cut = end;
            if (count > longestLine) {
                clean.truncate(cut);
                clean.append(static_cast<UChar>(0x2026));
                break;
            }
        }
    }
    std::string out;
    clean.toUTF8String(out);
    return out;
}

}  // namespace qv
