#pragma once
// Number and date texts of the alarm views, in the program's locale (German).
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace qv {

class AlarmTexts {
public:
    AlarmTexts() = delete;

    // A choice of seconds: the whole number and " s" ("30 s").
    static std::string seconds(double value);
    // The default number form: grouping and up to three decimals ("1.000", "2,5"); "—" when not finite.
    static std::string number(double value);
    // A number for an input field: grouping and up to six decimals, so typed values come back as typed.
    static std::string inputNumber(double value);
    // A typed number in the German form ("12,5", "50.000", "-3"); none for anything else.
    static std::optional<double> parseNumber(std::string_view text);
    // Numeric date and time with seconds in the machine's time zone: "16.12.2026, 22:21:55".
    static std::string dateTime(Clock::WallTime date);
};

}  // namespace qv
