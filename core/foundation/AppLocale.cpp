#include "core/foundation/AppLocale.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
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

std::string AppLocale::formatEuro(double amount) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(current(), status));
    if (U_FAILURE(status) || !format) return formatNumber(amount, 2) + " €";
    format->setCurrency(u"EUR", status);
    icu::UnicodeString text;
    format->format(amount, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string AppLocale::formatDateTime(Clock::WallTime time) {
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, current()));
    const double millis = std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
    if (!format) return std::to_string(static_cast<long long>(millis / 1000));
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace qv
