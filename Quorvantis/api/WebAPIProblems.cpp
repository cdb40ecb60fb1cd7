#include "Quorvantis/api/WebAPIProblems.h"

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace qv::WebAPIProblems {

bool mayAcknowledge(bool pinSet, bool authed, bool signedCall) { return !pinSet || authed || signedCall; }

HTTPResponse acknowledge(const WebAPICall& call) {
    auto& web = WebServer::shared();
    if (!mayAcknowledge(!web.config().pin.empty(), call.authed, call.signedCall))
        return HTTPResponse::error(403, WebAPI::readOnlyRefusal);
    if (!call.signedCall && web.registers().tooManyAcks(call.request.remoteIP))
        return HTTPResponse::error(429, "Zu viele Bestätigungen – kurz warten");
    if (!call.store || !call.network) return HTTPResponse::error(503, "nicht bereit");
    const auto body = WebAPI::bodyObject(call.request);
    std::set<std::string> ids;
    if (const auto it = body.find("ids"); it != body.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_string()) ids.insert(id.get<std::string>());
    std::string note;
    if (const auto it = body.find("note"); it != body.end() && it->is_string()) note = it->get<std::string>();
    const std::string party = call.signedCall ? "per Quorvantis-Client" : "per Web-App (" + call.request.remoteIP + ")";
    const std::string stored = note.empty() ? party : note + " – " + party;
    for (const auto& problem : ProblemCollector::all(call.store->allMonitors(), call.network))
        if (ids.contains(problem.id) && !problem.acknowledged) ProblemCollector::acknowledge(problem, stored, *call.store);
    return WebAPI::answer(WebAPI::overview(call.store, call.network));
}

HTTPResponse showMode(const WebAPICall& call) {
    const auto body = WebAPI::bodyObject(call.request);
    const auto it = body.find("hours");
    const double hours = it != body.end() && it->is_number() ? it->get<double>() : 0;
    auto& show = ShowMode::shared();
    const auto now = clock().now();
    // A number beyond a year (or not finite) would overflow the period: it ends show mode instead.
    if (std::isfinite(hours) && hours > 0 && hours <= maxShowHours)
        show.setPeriod(now + std::chrono::duration_cast<Clock::WallTime::duration>(
                                 std::chrono::duration<double>(hours * 3600.0)),
                       now);
    else
        show.setPeriod(std::nullopt, std::nullopt);
    return WebAPI::answer(WebAPI::overview(call.store, call.network));
}

}  // namespace qv::WebAPIProblems
