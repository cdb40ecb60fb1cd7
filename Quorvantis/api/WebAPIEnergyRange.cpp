// The range of an energy query from the web: "von", "bis" and "tag" of the query string.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Quorvantis/api/WebAPIEnergy.h"
#include "Quorvantis/energy/Lastgang.h"

namespace qv::WebAPIEnergy {

namespace {

// Dates beyond about 2096 (or as far before 1970) are no dates of a query: two such instants
// could not even be subtracted in the clock's nanoseconds.
constexpr double outermostSeconds = 4.0e9;

// Seconds since 1970 or a local date "yyyy-MM-dd" (its midnight); none for anything else.
std::optional<Clock::WallTime> energyInstant(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* stop = nullptr;
    const double seconds = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() + text.size() && text.find_first_not_of("+-0123456789.") == std::string::npos) {
        if (!std::isfinite(seconds) || std::fabs(seconds) > outermostSeconds) return std::nullopt;
        return dateOfUnixSeconds(seconds);
    }
    std::tm day{};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    day.tm_year = y - 1900, day.tm_mon = m - 1, day.tm_mday = d, day.tm_isdst = -1;
    const std::time_t t = std::mktime(&day);
    if (t == static_cast<std::time_t>(-1) || std::fabs(static_cast<double>(t)) > outermostSeconds) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

std::string energyQuery(const std::map<std::string, std::string>& query, const std::string& name) {
    const auto it = query.find(name);
    return it == query.end() ? std::string{} : it->second;
}

}  // namespace

std::optional<std::pair<Clock::WallTime, Clock::WallTime>> energyRange(const std::map<std::string, std::string>& query,
                                                                       double maxDays, Clock::WallTime now) {
    const bool yesterday = energyQuery(query, "tag") == "gestern";
    const auto today = Lastgang::startOfDay(now);
    std::optional<Clock::WallTime> from, to;
    if (query.count("von")) {
        from = energyInstant(energyQuery(query, "von"));
        if (!from) return std::nullopt;
    } else {
        from = yesterday ? Lastgang::yesterday(now) : today;
    }
    if (query.count("bis")) {
        to = energyInstant(energyQuery(query, "bis"));
        if (!to) return std::nullopt;
    } else {
        to = yesterday ? today : now;
    }
    to = std::min(*to, now + std::chrono::seconds(60));
    if (!(*to > *from) || toSeconds(*to - *from) > maxDays * 86'400 + 3'600) return std::nullopt;
    return std::make_pair(*from, *to);
}

}  // namespace qv::WebAPIEnergy
