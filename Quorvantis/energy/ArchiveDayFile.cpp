// The stored format of the energy archive: day names, file names, header, row lines and numbers.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Quorvantis/energy/EnergyArchive.h"

namespace qv {

namespace {

constexpr std::int64_t minutesPerDay = 1440;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Gregorian date of a day count since 1970-01-01 (proleptic, UTC).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

std::vector<std::string_view> splitDayFileSpaces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) pieces.push_back(text.substr(start, i - start));
    }
    return pieces;
}

std::optional<std::int64_t> dayFileInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> dayFileDouble(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::strtod(std::string(text).c_str(), nullptr);  // ±inf or 0
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

std::string EnergyArchive::dayName(std::int64_t minute) {
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(floorDiv(minute, minutesPerDay), y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

std::vector<std::string> EnergyArchive::daysOfMinutes(std::int64_t from, std::int64_t to) {
    std::vector<std::string> names;
    std::int64_t day = floorDiv(from, minutesPerDay) * minutesPerDay;
    while (day <= to && names.size() < 4000) {
        names.push_back(dayName(day));
        if (day > std::numeric_limits<std::int64_t>::max() - minutesPerDay) break;
        day += minutesPerDay;
    }
    return names;
}

std::vector<std::string> EnergyArchive::days(Clock::WallTime from, Clock::WallTime to) {
    return daysOfMinutes(minuteIndex(from), minuteIndex(to));
}

bool EnergyArchive::isDayName(std::string_view name) {
    if (name.size() != 10) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

std::string EnergyArchive::fileName(std::string_view key) {
    std::string name;
    bool firstColon = true;
    for (char c : key) {
        if (c == ':') {
            name += firstColon ? '_' : '-';
            firstColon = false;
        } else if (c == '/') {
            name += '-';
        } else {
            name += c;
        }
    }
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            result += '-';
            ++i;
        } else {
            result += name[i];
        }
    }
    return result + ".txt";
}

std::string EnergyArchive::header(std::string_view key, std::string_view name) {
    std::string cleanName(name);
    for (char& c : cleanName)
        if (c == '\n' || c == '\t') c = ' ';
    std::string text = "# Quorvantis Minutenwerte 1\t" + std::string(key) + "\t" + cleanName + "\n# t n e";
    for (int channel : MinuteChannels::all) text += " " + std::to_string(channel);
    return text + "\n";
}

std::string EnergyArchive::number(double value) {
    if (!std::isfinite(value)) return "-";
    const double magnitude = std::fabs(value);
    char text[64];
    const char* format = magnitude < 10 ? "%.4f" : magnitude < 1000 ? "%.3f" : "%.1f";
    std::snprintf(text, sizeof text, format, value);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string EnergyArchive::line(const MinuteRow& row) {
    std::string text = std::to_string(row.t) + " " + std::to_string(row.n) + " " + (row.e ? number(*row.e) : "-");
    for (int channel : MinuteChannels::all) {
        const auto it = row.v.find(channel);
        text += ' ';
        text += it == row.v.end() ? std::string("-") : number(it->second);
    }
    return text;
}

std::string EnergyArchive::wholeLines(std::string text) {
    if (!text.empty() && text.back() != '\n') {
        const auto lastBreak = text.rfind('\n');
        text.erase(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    return text;
}

EnergyArchive::Parsed EnergyArchive::parse(std::string_view text) {
    Parsed parsed;
    std::vector<std::int64_t> channels(MinuteChannels::all.begin(), MinuteChannels::all.end());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line.substr(0, 12) == "# Quorvantis") {
            std::vector<std::string_view> pieces;
            std::size_t p = 0;
            while (true) {
                const std::size_t tab = line.find('\t', p);
                pieces.push_back(line.substr(p, tab == std::string_view::npos ? std::string_view::npos : tab - p));
                if (tab == std::string_view::npos) break;
                p = tab + 1;
            }
            if (pieces.size() >= 3) {
                parsed.key = std::string(pieces[1]);
                parsed.name = std::string(pieces[2]);
            }
        } else if (line.substr(0, 8) == "# t n e ") {
            channels.clear();
            for (const auto piece : splitDayFileSpaces(line.substr(8)))
                if (const auto channel = dayFileInteger(piece)) channels.push_back(*channel);
        } else if (line.front() == '#') {
            continue;
        } else {
            const auto pieces = splitDayFileSpaces(line);
            if (pieces.size() < 3) continue;
            const auto t = dayFileInteger(pieces[0]);
            const auto n = dayFileInteger(pieces[1]);
            if (!t || !n) continue;
            MinuteRow row{*t, *n, {}, std::nullopt};
            if (const auto e = dayFileDouble(pieces[2])) row.e = *e;
            row.v.reserve(std::min(channels.size(), pieces.size() - 3));
            for (std::size_t i = 0; i < channels.size() && 3 + i < pieces.size(); ++i) {
                const auto value = dayFileDouble(pieces[3 + i]);
                if (value && std::isfinite(*value)) row.v[channels[i]] = *value;
            }
            parsed.rows.push_back(std::move(row));
        }
    }
    return parsed;
}

}  // namespace qv
