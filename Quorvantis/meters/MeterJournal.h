#pragma once
// The connection journal of one meter: condenses its connection changes to at most one line every
// 10 s; the changes in between fold into the next line ("liefert Werte (3 Wechsel)"). A plain value
// without clock or output: the caller passes now and writes the line it gets back.
//
//   qv::MeterJournal journal;
//   if (auto line = journal.note("liefert Werte", now)) log(*line);
//   if (auto line = journal.flush(now)) log(*line);           // when time passed without a change
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace qv {

struct MeterJournal {
    static constexpr double spacing = 10.0;  // seconds between two written lines, at least
    static constexpr std::size_t longestLine = 200;  // characters as the user sees them

    std::string written;
    Clock::WallTime writtenAt = Clock::WallTime::min();
    std::optional<std::string> pending;
    std::int64_t changes = 0;

    std::optional<std::string> note(const std::string& text, Clock::WallTime now);
    std::optional<std::string> flush(Clock::WallTime now);

    // Control and format characters become blanks, runs of blanks one, no blank at either end; more
    // than 200 characters are cut to 199 and "…".
    static std::string oneLine(std::string_view text);

private:
    std::string take(const std::string& text, Clock::WallTime now);
    bool spaced(Clock::WallTime now) const;
};

}  // namespace qv
