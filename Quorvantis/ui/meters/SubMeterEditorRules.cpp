#include "Quorvantis/ui/meters/SubMeterEditorRules.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "Quorvantis/meters/SubMeterStore.h"
#include "core/foundation/AppLocale.h"

namespace qv::submetereditor {

namespace {
std::string_view trimmedOfBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Digits with at most one point and an optional exponent; no grouping, no "inf" or "nan".
bool isPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponent = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) exponent = true;
        if (!exponent) return false;
    }
    return i == text.size();
}
}  // namespace

std::string_view title(StartMode mode) { return mode == StartMode::now ? "Ab jetzt" : "Ab Zeitpunkt"; }

std::string_view footer(StartMode mode) {
    return mode == StartMode::now ? "Der Zähler startet mit dem aktuellen Zählerstand des Geräts."
                                  : "Der Zählerstand zum Startzeitpunkt wird aus dem Gerätespeicher berechnet "
                                    "(Minutenwerte der Leistung, ca. 1 Jahr rückwirkend).";
}

Clock::WallTime startOfDay(Clock::WallTime now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

State initial(const SubMeter& original, bool isNew, Clock::WallTime now) {
    State state;
    state.original = original;
    state.isNew = isNew;
    state.meter = original;
    state.mode = isNew ? StartMode::now : StartMode::past;
    state.startDate = isNew ? startOfDay(now) : original.start;
    state.priceText = priceText(original.price);
    return state;
}

std::string priceText(std::optional<double> price) {
    if (!price) return "";
    std::string text = AppLocale::formatNumber(*price, 4);
    // Trailing zeros beyond the second decimal go.
    const auto comma = text.find(',');
    while (comma != std::string::npos && text.size() > comma + 3 && text.back() == '0') text.pop_back();
    return text;
}

std::optional<std::optional<double>> parsePrice(std::string_view text) {
    std::string plain(text);
    for (auto& c : plain)
        if (c == ',') c = '.';
    const auto trimmed = trimmedOfBlanks(plain);
    if (trimmed.empty()) return std::optional<double>();
    if (!isPlainDecimal(trimmed)) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
    return std::optional<double>(value);
}

std::string_view saveTitle(bool isNew) { return isNew ? "Starten" : "Sichern"; }

bool canSave(std::string_view name, bool busy) { return !busy && !trimmedOfBlanks(name).empty(); }

Step prepare(const State& state, const MeterValues& values, Clock::WallTime now) {
    Step step;
    step.meter = state.meter;
    auto& m = step.meter;
    const auto price = parsePrice(state.priceText);
    if (!price) {
        step.error = priceError;
        return step;
    }
    m.price = *price;
    const bool sameQuantity = m.quantity == state.original.quantity;
    if (state.mode == StartMode::past) {
        // Only a new start or another quantity needs the meter's memory.
        step.needsBaseline = state.isNew || !sameQuantity || state.startDate != state.original.start;
        return step;
    }
    if (!state.isNew && sameQuantity && state.original.isRunning()) return step;  // a rename does not restart
    m.start = now;
    if (const auto reading = values.find(subMeterAddress(m.quantity)); reading != values.end()) {
        m.baseline = reading->second;
        m.baselineNote = SubMeterStore::liveNote;
    } else {
        m.baseline.reset();
        m.baselineNote.clear();
    }
    m.stoppedAt.reset();
    m.stopValue.reset();
    return step;
}

SubMeter withBaseline(SubMeter meter, const State& state, double baseline, const std::string& note) {
    meter.start = state.startDate;
    meter.baseline = baseline;
    meter.baselineNote = note;
    if (meter.quantity != state.original.quantity) {
        meter.stoppedAt.reset();
        meter.stopValue.reset();
    }
    return meter;
}

}  // namespace qv::submetereditor
