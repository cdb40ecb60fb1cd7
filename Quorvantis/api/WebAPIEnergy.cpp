#include "Quorvantis/api/WebAPIEnergy.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/energy/Lastgang.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

namespace qv::WebAPIEnergy {

namespace {

std::string lastgangQuery(const std::map<std::string, std::string>& query, const std::string& name) {
    const auto it = query.find(name);
    return it == query.end() ? std::string{} : it->second;
}

}  // namespace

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
    const auto asked = lastgangQuery(request.query, "ebene");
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
