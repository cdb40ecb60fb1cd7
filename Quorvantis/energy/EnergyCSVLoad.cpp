// Where a view's CSV export comes from: this machine's archive and minute memory, or, on a client,
// the server, which answers "energie.csv" with the file's bytes in base64.
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyCSV.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/Base64.h"

namespace qv {

void EnergyCSV::load(const std::optional<std::vector<std::string>>& keys, Clock::WallTime from, Clock::WallTime to,
                     Done done) {
    if (!ClientMode::active()) return compute(keys, from, to, std::nullopt, std::move(done));
    const auto& hooks = MeterHooks::shared();
    if ((hooks.serverHas && !hooks.serverHas("energie.csv")) || !hooks.remoteAction)
        return done(std::nullopt, std::make_exception_ptr(EnergySeriesError(EnergySeriesError::Kind::serverUpdate)));
    nlohmann::json payload = {{"from", unixSeconds(from)}, {"to", unixSeconds(to)}};
    if (keys) payload["keys"] = *keys;
    hooks.remoteAction("energie.csv", payload,
                       [done = std::move(done)](std::optional<std::string> answer, std::exception_ptr error) {
                           if (error) return done(std::nullopt, error);
                           try {
                               const auto json = RemoteStateJSON::decode(answer.value_or(""));
                               const auto data = json.is_object() ? json.find("data") : json.end();
                               if (data == json.end() || !data->is_string())
                                   throw RemoteDecodingError("Antwort ohne \"data\"");
                               const auto bytes = base64Decode(data->get<std::string>());
                               if (!bytes) throw RemoteDecodingError("\"data\" ist kein Base64");
                               done(std::string(bytes->begin(), bytes->end()), nullptr);
                           } catch (...) {
                               done(std::nullopt, std::current_exception());
                           }
                       });
}

}  // namespace qv
