#include "Quorvantis/ui/meters/RegisterReaderRules.h"

#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/AppLocale.h"
#include "core/meters/RegisterDecoder.h"
#include "platform/UserDefaults.h"

namespace qv::RegisterReaderRules {

namespace {

std::string registerReaderFormatted(const icu::number::LocalizedNumberFormatter& formatter, double value) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    std::string out;
    if (U_FAILURE(status)) return out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

Settings storedSettings() {
    const auto& defaults = UserDefaults::standard();
    Settings fallback;
    return {defaults.integer(addressKey, fallback.address), defaults.integer(countKey, fallback.valueCount),
            defaults.integer(functionKey, fallback.function)};
}

void store(const Settings& settings) {
    auto& defaults = UserDefaults::standard();
    defaults.set(addressKey, settings.address);
    defaults.set(countKey, settings.valueCount);
    defaults.set(functionKey, settings.function);
}

std::int64_t registerTotal(RegisterDataType type, std::int64_t valueCount) {
    // Stored counts outside the stepper's range are read as they are; none or fewer read nothing.
    return valueCount > 0 ? registerWidth(type) * valueCount : 0;
}

bool rangeValid(std::int64_t address, std::int64_t total) { return address >= 0 && address + total <= 65536; }

std::vector<Chunk> chunks(std::int64_t address, std::int64_t total) {
    std::vector<Chunk> out;
    for (std::int64_t done = 0; done < total;) {
        const std::int64_t n = std::min<std::int64_t>(total - done, largestChunk);
        out.push_back({static_cast<std::uint16_t>(address + done), static_cast<std::uint16_t>(n)});
        done += n;
    }
    return out;
}

std::uint8_t functionCode(std::int64_t stored) {
    return stored >= 0 && stored <= 255 ? static_cast<std::uint8_t>(stored) : std::uint8_t{3};
}

std::string rawText(std::span<const std::uint16_t> words) {
    std::string out;
    char hex[8];
    for (auto word : words) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(word));
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}

std::vector<Row> rows(std::span<const std::uint16_t> words, std::int64_t address, std::int64_t valueCount,
                      RegisterDataType type, WordOrder order) {
    std::vector<Row> out;
    const std::size_t w = static_cast<std::size_t>(registerWidth(type));
    for (std::int64_t i = 0; i < valueCount && (static_cast<std::size_t>(i) + 1) * w <= words.size(); ++i) {
        const auto part = words.subspan(static_cast<std::size_t>(i) * w, w);
        out.push_back({static_cast<int>(i), address + i * static_cast<std::int64_t>(w), rawText(part),
                       RegisterDecoder::decode(part, type, order)});
    }
    return out;
}

std::string shortReplyText(std::size_t got, std::int64_t wanted) {
    return "Antwort unvollständig: " + std::to_string(got) + " von " + std::to_string(wanted) + " Registern";
}

std::string valueText(double value, RegisterDataType type) {
    if (type == RegisterDataType::float32 || type == RegisterDataType::float64) {
        if (!std::isfinite(value)) return "NaN";
        static const icu::number::LocalizedNumberFormatter floats =
            icu::number::NumberFormatter::withLocale(AppLocale::current())
                .precision(icu::number::Precision::minMaxSignificantDigits(1, 10))
                .grouping(UNUM_GROUPING_AUTO);
        return registerReaderFormatted(floats, value);
    }
    static const icu::number::LocalizedNumberFormatter integers =
        icu::number::NumberFormatter::withLocale(AppLocale::current())
            .precision(icu::number::Precision::integer())
            .grouping(UNUM_GROUPING_OFF);
    return registerReaderFormatted(integers, value);
}

}  // namespace qv::RegisterReaderRules
