#include "Quorvantis/meters/SubMeterBackfill.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "core/foundation/AppLocale.h"
#include "core/meterweb/JanitzaWebClient.h"
#include "core/profiles/DeviceProfile.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

double backfillSeconds(Clock::WallTime from, Clock::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

void backfillFail(const SubMeterBackfill::Done& done, std::exception_ptr error) {
    mainQueue().post([done, error] { done(std::nullopt, error); });
}

// Client mode: the server computes it from its own meter.
void backfillOnServer(const SubMeterBackfillRequest& request, SubMeterBackfill::Done done) {
    const auto& hooks = MeterHooks::shared();
    if (hooks.serverHas && !hooks.serverHas(SubMeterBackfill::actionName))
        return backfillFail(done, std::make_exception_ptr(SubMeterError::noMemory(SubMeterBackfill::serverTooOldText)));
    if (!hooks.remoteAction)
        return backfillFail(done,
                            std::make_exception_ptr(std::runtime_error("Keine Verbindung zum Server eingerichtet")));
    hooks.remoteAction(SubMeterBackfill::actionName, request.toJSON(),
                       [done = std::move(done)](std::optional<std::string> answer, std::exception_ptr error) {
                           if (error) return done(std::nullopt, error);
                           try {
                               auto result = SubMeterBackfill::Result::fromJSON(RemoteStateJSON::decode(answer.value_or("")));
                               if (!result) throw std::runtime_error("Antwort des Servers nicht lesbar");
                               done(std::move(result), nullptr);
                           } catch (...) {
                               done(std::nullopt, std::current_exception());
                           }
                       });
}

// Steps after the counter: the memory's points from `since` to `now`, off the main queue.
void backfillFromMemory(SubMeterQuantity quantity, Clock::WallTime since, Clock::WallTime now, double counter,
                        std::string host, SubMeterBackfill::Done done) {
    globalQueue().async([quantity, since, now, counter, host = std::move(host), done = std::move(done)] {
        try {
            const JanitzaWebClient client(host, 80, 20);
            const auto name = SubMeterBackfill::memoryVariable(quantity);
            const auto variables = client.variables(0);
            const auto variable = std::find_if(variables.begin(), variables.end(),
                                               [&](const RecordVariable& v) { return v.name == name; });
            if (variable == variables.end())
                throw SubMeterError::noMemory("Im Gerätespeicher ist " + JanitzaWebClient::displayName(name) +
                                              " nicht aufgezeichnet.");
            auto points = client.fetchAll(*variable, since, now);
            mainQueue().post([quantity, since, now, counter, done, points = std::move(points)] {
                done(SubMeterBackfill::compute(quantity, counter, points, since, now), nullptr);
            });
        } catch (...) {
            backfillFail(done, std::current_exception());
        }
    });
}

}  // namespace

nlohmann::json SubMeterBackfillRequest::toJSON() const {
    return {{"id", id}, {"quantity", std::string(subMeterLabel(quantity))}, {"since", toUnixSeconds(since)}};
}

std::optional<SubMeterBackfillRequest> SubMeterBackfillRequest::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("id");
    const auto quantity = json.find("quantity");
    const auto since = json.find("since");
    if (id == json.end() || !id->is_string() || quantity == json.end() || !quantity->is_string() ||
        since == json.end() || !since->is_number())
        return std::nullopt;
    const auto q = subMeterQuantity(quantity->get_ref<const std::string&>());
    const auto time = fromUnixSeconds(since->get<double>());
    if (!q || !time) return std::nullopt;
    return SubMeterBackfillRequest{id->get<std::string>(), *q, *time};
}

nlohmann::json SubMeterBackfill::Result::toJSON() const { return {{"baseline", baseline}, {"note", note}}; }

std::optional<SubMeterBackfill::Result> SubMeterBackfill::Result::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto note = json.find("note");
    if (note == json.end() || !note->is_string()) return std::nullopt;
    const auto baseline = json.contains("baseline") ? RemoteStateJSON::number(json["baseline"]) : std::nullopt;
    if (!baseline) return std::nullopt;
    return Result{*baseline, note->get<std::string>()};
}

void SubMeterBackfill::baseline(SubMeterQuantity quantity, Clock::WallTime since,
                                const std::shared_ptr<DeviceMonitor>& monitor, Done done) {
    const auto& device = monitor->device();
    if (device.kind != ConnectionKind::tcp || !monitor->profile().isJanitzaNative)
        return backfillFail(done, std::make_exception_ptr(SubMeterError::noMemory(needsMemoryText)));
    if (monitor->isClient()) return backfillOnServer({device.id, quantity, since}, std::move(done));

    const auto now = clock().now();
    const int address = subMeterAddress(quantity);
    if (const auto it = monitor->values().find(address); it != monitor->values().end()) {
        if (!std::isfinite(it->second)) return backfillFail(done, std::make_exception_ptr(SubMeterError::noCounter()));
        return backfillFromMemory(quantity, since, now, it->second, device.host, std::move(done));
    }
    monitor->readRaw(3, static_cast<std::uint16_t>(address), 2,
                     [quantity, since, now, host = device.host, done = std::move(done)](
                         std::vector<std::uint16_t> words, std::exception_ptr error) {
                         if (error) return done(std::nullopt, error);
                         const auto counter = counterFromRegisters(words);
                         if (!counter) return done(std::nullopt, std::make_exception_ptr(SubMeterError::noCounter()));
                         backfillFromMemory(quantity, since, now, *counter, host, done);
                     });
}

std::string SubMeterBackfill::memoryVariable(SubMeterQuantity quantity) {
    switch (quantity) {
        case SubMeterQuantity::reactiveInd: return "_QLN[3]";
        case SubMeterQuantity::apparent: return "_SLN[3]";
        default: return "_PLN[3]";
    }
}

double SubMeterBackfill::counted(SubMeterQuantity quantity, double value) {
    switch (quantity) {
        case SubMeterQuantity::activeNet: return value;
        case SubMeterQuantity::activeExport: return value < 0 ? -value : 0;
        default: return value > 0 ? value : 0;
    }
}

double SubMeterBackfill::integrate(SubMeterQuantity quantity, const std::vector<RecordPoint>& points,
                                   Clock::WallTime now) {
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& a = points[i - 1];
        const auto& b = points[i];
        const double dt = backfillSeconds(a.time, b.time);
        if (dt <= 0 || dt > maxGapSeconds || !a.hasValue() || !b.hasValue()) continue;
        sum += dt * (counted(quantity, a.value) + counted(quantity, b.value)) / 2 / 3600;
    }
    if (!points.empty()) {
        const auto& last = points.back();
        const double held = backfillSeconds(last.time, now);
        if (held <= maxGapSeconds && last.hasValue()) sum += counted(quantity, last.value) * held / 3600;
    }
    return sum;
}

std::optional<double> SubMeterBackfill::counterFromRegisters(std::span<const std::uint16_t> words) {
    if (words.size() < 2) return std::nullopt;
    const auto bits = (static_cast<std::uint32_t>(words[0]) << 16) | words[1];
    const double value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string SubMeterBackfill::note(const std::vector<RecordPoint>& points, Clock::WallTime since) {
    if (points.empty()) return "Kein Verbrauch im Gerätespeicher seit Start";
    auto text = "Aus Gerätespeicher (" + AppLocale::formatNumber(static_cast<double>(points.size()), 0) +
                " Minutenwerte)";
    if (backfillSeconds(since, points.front().time) > 3600)
        text += " – erster Speicherwert " + AppLocale::formatDateTime(points.front().time);
    return text;
}

SubMeterBackfill::Result SubMeterBackfill::compute(SubMeterQuantity quantity, double counter,
                                                   const std::vector<RecordPoint>& points, Clock::WallTime since,
                                                   Clock::WallTime now) {
    return {counter - integrate(quantity, points, now), note(points, since)};
}

}  // namespace qv
