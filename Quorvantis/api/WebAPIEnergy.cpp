#include "Quorvantis/api/WebAPIEnergy.h"

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

namespace qv::WebAPIEnergy {

namespace {

// Seconds since 1970 or a local date "yyyy-MM-dd" (its midnight); none for anything else.
std::optional<Clock::WallTime> energyInstant(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* stop = nullptr;
    const double seconds = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() + text.size() && text.find_first_not_of("+-0123456789.") == std::string::npos) {
        // Beyond what any clock shows the number is no date (and would not fit one).
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e11) return std::nullopt;
        return dateOfUnixSeconds(seconds);
    }
    std::tm day{};
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    day.tm_year = y - 1900, day.tm_mon = m - 1, day.tm_mday = d, day.tm_isdst = -1;
    const std::time_t t = std::mktime(&day);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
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

void lastgangJSON(const HTTPRequest& request, bool allowed, std::function<void(HTTPResponse)> done) {
    const auto now = clock().now();
    const auto range = energyRange(request.query, 62, now);
    if (!range) return done(WebAPI::answer({{"error", "Zeitraum ungültig"}}, 400));
    if (!allowed && !Lastgang::openRange(range->first, range->second, now))
        return done(WebAPI::answer({{"error", loginHint},
                                    {"login", true},
                                    {"pinSet", !WebServer::shared().config().pin.empty()}},
                                   401));
    const auto& levels = Lastgang::levels();
    const auto asked = energyQuery(request.query, "ebene");
    const auto level = std::find(levels.begin(), levels.end(), asked) != levels.end() ? asked : std::string("gesamt");
    Lastgang::web(level, range->first, range->second, now,
                  [done = std::move(done)](std::optional<Lastgang::WebAnswer> answer, std::exception_ptr error) {
                      if (answer && !error) {
                          auto body = Lastgang::json(answer->result);
                          body["verteilerListe"] = answer->names;
                          return done(WebAPI::answer(body));
                      }
                      std::string text = "Zeitraum ungültig";
                      int status = 400;
                      try {
                          if (error) std::rethrow_exception(error);
                      } catch (const EnergySeriesError& e) {
                          text = e.what();
                          if (e.kind() == EnergySeriesError::Kind::busy) status = 503;
                      } catch (const std::exception& e) {
                          text = e.what();
                      }
                      done(WebAPI::answer({{"error", text}}, status));
                  });
}

}  // namespace qv::WebAPIEnergy
