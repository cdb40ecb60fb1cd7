#include "core/foundation/AppLocale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace qv {

namespace {

constexpr int kMaxFractionDigits = 15;

// Localized number formatters are immutable and safe to share between threads.
const std::array<icu::number::LocalizedNumberFormatter, kMaxFractionDigits + 1>& formatters() {
    static const auto all = [] {
        std::array<icu::number::LocalizedNumberFormatter, kMaxFractionDigits + 1> result;
        for (int digits = 0; digits <= kMaxFractionDigits; ++digits) {
            result[static_cast<size_t>(digits)] =
                icu::number::NumberFormatter::withLocale(AppLocale::current())
                    .precision(icu::number::Precision::fixedFraction(digits))
                    .roundingMode(UNUM_ROUND_HALFEVEN)
                    .grouping(UNUM_GROUPING_AUTO);
        }
        return result;
    }();
    return all;
}

}  // namespace

const icu::Locale& AppLocale::current() {
    static const icu::Locale locale("de", "DE");
    return locale;
}

std::string AppLocale::formatNumber(double value, int fractionDigits) {
    const int digits = std::clamp(fractionDigits, 0, kMaxFractionDigits);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        formatters()[static_cast<size_t>(digits)].formatDouble(value, status).toString(status);
    std::string result;
    if (U_FAILURE(status)) return result;
    text.toUTF8String(result);
    return result;
}

}  // namespace qv
