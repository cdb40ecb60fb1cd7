#pragma once
// The one locale of all number and date formatting: German (de_DE), fixed. The program's texts
// are German, so its numbers are too, whatever the host's locale setting is (a server may have
// no German locale installed at all; ICU brings its own locale data).
//
// Callers that format with ICU themselves include the ICU headers they need and use current();
// plain number texts come from formatNumber() without any ICU header.
#include <string>
#include <unicode/uversion.h>

#include "platform/Clock.h"  // the versioned ICU namespace, for the forward declaration only

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace qv {

class AppLocale {
public:
    AppLocale() = delete;

    // Created once on first use (thread-safe) and shared afterwards.
    static const icu::Locale& current();

    // The value with exactly `fractionDigits` fraction digits (trailing zeros shown, 0 to 15),
    // German grouping and decimal separator, rounded half to even: 45678 -> "45.678",
    // 1.5 with 3 digits -> "1,500". Callable from any thread.
    static std::string formatNumber(double value, int fractionDigits);
    // An amount in euros as a German currency text: 0.6 -> "0,60 €". Any thread.
    static std::string formatEuro(double amount);
    // A moment as abbreviated date and short time in the local time zone: "17.12.2026, 09:30".
    static std::string formatDateTime(Clock::WallTime time);
};

}  // namespace qv
