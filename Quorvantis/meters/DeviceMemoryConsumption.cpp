// What the memory model derives from a download: consumption bars, energy from power, the cost
// text and the CSV table.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include "Quorvantis/meters/DeviceMemoryModel.h"
#include "core/foundation/AppLocale.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {

Clock::WallTime consumptionBucketStart(Clock::WallTime date, DeviceMemoryModel::Bucket bucket) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return date;  // no calendar interval: the time itself is the key
    local.tm_min = local.tm_sec = 0;
    if (bucket != DeviceMemoryModel::Bucket::hour) local.tm_hour = 0;
    if (bucket == DeviceMemoryModel::Bucket::month) local.tm_mday = 1;
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);
    return start == -1 ? date : std::chrono::system_clock::from_time_t(start);
}

std::string consumptionEuro(double amount) { return AppLocale::formatEuro(amount); }

std::string consumptionPlainNumber(double value) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(AppLocale::current(), status));
    if (U_FAILURE(status)) return AppLocale::formatNumber(value, 2);
    icu::UnicodeString text;
    format->format(value, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string memoryCSVTime(Clock::WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::vector<DeviceMemoryModel::ConsumptionBar> DeviceMemoryModel::consumption(const RecordVariable& variable,
                                                                              Bucket bucket) const {
    const auto it = series.find(variable.id());
    if (it == series.end() || it->second.size() < 2) return {};
    std::map<Clock::WallTime, double> bars;
    const auto& points = it->second;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = points[i].value - points[i - 1].value;
        if (!std::isfinite(step) || step < 0) continue;  // a reset counter or a gap is no consumption
        bars[consumptionBucketStart(points[i].time, bucket)] += step;
    }
    std::vector<ConsumptionBar> list;
    for (const auto& [start, value] : bars) list.push_back({start, value});
    return list;
}

std::optional<double> DeviceMemoryModel::integratedEnergy(const RecordVariable& variable) const {
    const auto it = series.find(variable.id());
    if (variable.unit != "W" || it == series.end() || it->second.size() < 2) return std::nullopt;
    double energy = 0;
    const auto& points = it->second;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dt = toSeconds(points[i].time - points[i - 1].time);
        if (dt <= 0 || dt > 600 || !points[i].hasValue() || !points[i - 1].hasValue()) continue;
        energy += dt * (points[i - 1].value + points[i].value) * 0.5 / 3600;
    }
    return energy;
}

std::optional<std::string> DeviceMemoryModel::consumptionCost(double value, const std::string& unit) const {
    if (unit != "Wh" || !price) return std::nullopt;
    const auto perKWh = price();
    if (!perKWh) return std::nullopt;
    return consumptionEuro(value / 1000 * *perKWh) + " (" + consumptionPlainNumber(*perKWh) + " €/kWh)";
}

std::string DeviceMemoryModel::csv() const {
    std::map<Clock::WallTime, std::map<std::string, double>> rows;
    for (const auto& v : loaded)
        if (const auto it = series.find(v.id()); it != series.end())
            for (const auto& point : it->second) rows[point.time][v.id()] = point.value;
    std::string text = "Zeitstempel";
    for (const auto& v : loaded) {
        text += ";" + JanitzaWebClient::displayName(v.name);
        if (!v.unit.empty()) text += " [" + v.unit + "]";
    }
    for (const auto& [time, cells] : rows) {
        text += "\r\n" + memoryCSVTime(time);
        for (const auto& v : loaded) {
            text += ";";
            const auto cell = cells.find(v.id());
            if (cell == cells.end() || !std::isfinite(cell->second)) continue;
            char number[64];
            std::snprintf(number, sizeof number, "%.4f", cell->second);
            for (char* c = number; *c; ++c)
                if (*c == '.') *c = ',';
            text += number;
        }
    }
    return text;
}

std::optional<std::string> DeviceMemoryModel::saveCSV(const std::string& path) const {
    try {
        writeFileAtomically(path, csv());
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string("CSV-Export: ") + e.what();
    }
}

}  // namespace qv
