#include "Quorvantis/ui/alarms/AlarmTexts.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "core/foundation/AppLocale.h"
#include "core/foundation/ValueFormatter.h"

namespace qv {

namespace {

std::string formatted(double value, int maxFractionDigits) {
    if (!std::isfinite(value)) return std::string(ValueFormatter::missing);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(AppLocale::current(), status));
    if (U_FAILURE(status) || !format) return std::to_string(value);
    format->setMaximumFractionDigits(maxFractionDigits);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
    icu::UnicodeString text;
    format->format(value, text);
    std::string out;
    text.toUTF8String(out);
    // A rounded-away sign ("-0") is no number anyone typed.
    if (out == "-0") out = "0";
    return out;
}

}  // namespace

std::string AlarmTexts::seconds(double value) {
    if (!std::isfinite(value)) return std::string(ValueFormatter::missing) + " s";
    return std::to_string(static_cast<long long>(std::llround(value))) + " s";
}

std::string AlarmTexts::number(double value) { return formatted(value, 3); }

std::string AlarmTexts::inputNumber(double value) { return formatted(value, 6); }

std::optional<double> AlarmTexts::parseNumber(std::string_view text) {
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    if (typed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = QLocale(QLocale::German, QLocale::Germany).toDouble(typed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string AlarmTexts::dateTime(Clock::WallTime date) {
    static std::unique_ptr<icu::DateFormat> format = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(AppLocale::current(), status));
        std::unique_ptr<icu::DateFormat> result;
        if (U_SUCCESS(status) && generator) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("yMdjms"), status);
            if (U_SUCCESS(status)) result = std::make_unique<icu::SimpleDateFormat>(pattern, AppLocale::current(), status);
        }
        if (U_FAILURE(status)) result.reset();
        return result;
    }();
    const double millis = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
    if (!format) return std::to_string(static_cast<long long>(millis / 1000));
    icu::UnicodeString text;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace qv
