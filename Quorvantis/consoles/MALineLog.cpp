#include "Quorvantis/consoles/MALineLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

namespace {

constexpr int maLineKindCount = static_cast<int>(MALine::Kind::info) + 1;

// Dates travel as seconds since 1970 with whole milliseconds, so a line read back on a client holds
// exactly the date the server holds and both compute the same checksum.
std::chrono::milliseconds maLineMilliseconds(Clock::WallTime date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch());
}

void maLineLogFeed(std::uint64_t& hash, const std::string& bytes) {
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
}

}  // namespace

nlohmann::json MALine::toJSON() const {
    return {{"n", number},
            {"d", static_cast<double>(maLineMilliseconds(date).count()) / 1000.0},
            {"s", station},
            {"t", text},
            {"k", static_cast<int>(kind)}};
}

std::optional<MALine> MALine::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto number = json.find("n");
    const auto text = json.find("t");
    if (number == json.end() || !number->is_number_integer() || text == json.end() || !text->is_string())
        return std::nullopt;
    MALine line;
    line.number = number->get<std::int64_t>();
    line.text = text->get<std::string>();
    if (const auto station = json.find("s"); station != json.end() && station->is_string())
        line.station = station->get<std::string>();
    if (const auto date = json.find("d"); date != json.end() && date->is_number()) {
        const double seconds = date->get<double>();
        if (std::isfinite(seconds) && std::abs(seconds) < 9.0e9)
            line.date = Clock::WallTime(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
    }
    if (const auto kind = json.find("k"); kind != json.end() && kind->is_number_integer()) {
        const auto code = kind->get<std::int64_t>();
        if (code >= 0 && code < maLineKindCount) line.kind = static_cast<Kind>(code);
    }
    return line;
}

nlohmann::json MALineBatch::toJSON() const {
    auto items = nlohmann::json::array();
    for (const auto& line : lines) items.push_back(line.toJSON());
    return {{"epoch", epoch}, {"last", last}, {"sum", checksum}, {"lines", std::move(items)}};
}

std::optional<MALineBatch> MALineBatch::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto epoch = json.find("epoch");
    const auto items = json.find("lines");
    if (epoch == json.end() || !epoch->is_string() || items == json.end() || !items->is_array()) return std::nullopt;
    MALineBatch batch;
    batch.epoch = epoch->get<std::string>();
    if (const auto last = json.find("last"); last != json.end() && last->is_number_integer())
        batch.last = last->get<std::int64_t>();
    if (const auto sum = json.find("sum"); sum != json.end() && sum->is_string()) batch.checksum = sum->get<std::string>();
    for (const auto& item : *items)
        if (auto line = MALine::fromJSON(item)) batch.lines.push_back(std::move(*line));
    return batch;
}

MALineLog::MALineLog() : epoch_(UUIDText::random()) {}

const MALine& MALineLog::append(Clock::WallTime date, std::string station, std::string text, MALine::Kind kind) {
    MALine line;
    line.number = ++last_;
    line.date = Clock::WallTime(maLineMilliseconds(date));
    line.station = std::move(station);
    line.text = std::move(text);
    line.kind = kind;
    lines_.push_back(std::move(line));
    trim();
    return lines_.back();
}

std::vector<MALine> MALineLog::after(std::int64_t number, std::size_t limit) const {
    // Numbers rise along the log: the first line beyond `number` is found by bisection.
    auto first = std::upper_bound(lines_.begin(), lines_.end(), number,
                                  [](std::int64_t value, const MALine& line) { return value < line.number; });
    const auto available = static_cast<std::size_t>(lines_.end() - first);
    if (available > limit) first += static_cast<std::ptrdiff_t>(available - limit);
    return {first, lines_.end()};
}

MALineBatch MALineLog::batch(std::int64_t afterNumber, std::size_t limit) const {
    return {epoch_, last_, checksum(), after(afterNumber, limit)};
}

void MALineLog::clear() {
    lines_.clear();
    last_ = 0;
    epoch_ = UUIDText::random();
}

void MALineLog::take(const MALineBatch& batch) {
    if (batch.epoch != epoch_) {
        lines_.clear();
        last_ = 0;
        epoch_ = batch.epoch;
    }
    for (const auto& line : batch.lines) {
        if (line.number <= last_) continue;  // already held
        lines_.push_back(line);
        last_ = line.number;
    }
    last_ = std::max(last_, batch.last);
    trim();
}

std::string MALineLog::checksum() const {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
    maLineLogFeed(hash, epoch_);
    for (const auto& line : lines_) {
        maLineLogFeed(hash, "\n");
        maLineLogFeed(hash, RemoteStateJSON::encode(line.toJSON()));
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

MALineLog& MALineLog::shared() {
    static MALineLog log;
    return log;
}

void MALineLog::trim() {
    while (lines_.size() > capacity) lines_.pop_front();
}

}  // namespace qv
