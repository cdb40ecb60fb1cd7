#include "Quorvantis/energy/EinsatzAuswertung.h"

#include <algorithm>
#include <memory>

#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/energy/MinuteLog.h"
#include "Quorvantis/sites/SiteStore.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

const std::string& auswertungName(const std::map<std::string, std::string>& names, const std::string& key) {
    const auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

}  // namespace

std::vector<Netzqualitaet::Report> EinsatzAuswertung::recordedQuality(const Deployment& deployment) {
    const auto end = deployment.end.value_or(clock().now());
    std::vector<std::pair<std::string, std::string>> ids;  // id, name ("" when unknown)
    for (const auto& [id, samples] : deployment.samples) {
        const auto it = deployment.devices.find(id);
        ids.emplace_back(id, it != deployment.devices.end() ? it->second : std::string{});
    }
    std::stable_sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<Netzqualitaet::Report> reports;
    for (const auto& [id, name] : ids) {
        // Samples of one minute are not merged here: each counts as a minute of its window.
        const auto rows = EinsatzEnergie::minuteRows(deployment.samples.at(id), false);
        const auto buckets = EnergyBucket::make(rows, 600, deployment.start, end + std::chrono::seconds(60));
        reports.push_back(Netzqualitaet::evaluate(name.empty() && !deployment.devices.count(id) ? "Gerät" : name, buckets));
    }
    return reports;
}

void EinsatzAuswertung::prepare(const Deployment& deployment, std::function<void(EinsatzAuswertung)> done) {
    auto state = std::make_shared<EinsatzAuswertung>();
    auto sites = std::make_shared<std::vector<Site>>(SiteStore::shared().sites());
    const auto price = EnergyPrice::parse(UserDefaults::standard().string(priceKey));
    state->table = EinsatzEnergie::table(deployment, *sites, price);
    const auto end = deployment.end.value_or(clock().now());
    std::vector<std::string> keys;
    for (const auto& [id, name] : deployment.devices) keys.push_back(MinuteLog::meterKey(id));
    auto recording = std::make_shared<Deployment>(deployment);

    const auto finish = [state, sites, recording, done] {
        if (!state->lastgang) {
            const auto own = EinsatzEnergie::lastgang(*recording, "gesamt", {});
            if (!own.series.empty()) state->lastgang = own.series.front();
            state->lastgangSource = "Minutenpunkte der Einsatz-Aufzeichnung";
        } else {
            state->lastgangSource = "Minutenmittel der Messgeräte";
        }
        if (!state->quality.empty()) {
            state->qualitySource = "10-Minuten-Mittel aus den Minutenmitteln";
        } else {
            state->quality = recordedQuality(*recording);
            state->qualitySource = "10-Minuten-Mittel aus den Minutenpunkten der Einsatz-Aufzeichnung";
        }
        done(std::move(*state));
    };
    if (keys.empty()) return finish();

    const auto startSeconds = std::chrono::floor<std::chrono::seconds>(deployment.start.time_since_epoch()).count();
    const auto quarterStart = Clock::WallTime(std::chrono::seconds(startSeconds - ((startSeconds % 900) + 900) % 900));
    const EnergySeriesRequest profile{keys, quarterStart, end, 900, std::vector<std::int64_t>{19026}};
    const EnergySeriesRequest quality{keys, deployment.start, end, 600,
                                      std::vector<std::int64_t>(Netzqualitaet::channels.begin(), Netzqualitaet::channels.end())};
    EnergySeries::load(profile, [state, sites, quality, profile, end, finish](EnergySeries::Result result) {
        if (result.reply && !result.reply->buckets.empty()) {
            const auto computed = Lastgang::compute("gesamt", profile.from, end, end, result.reply->buckets,
                                                    result.reply->names, *sites);
            if (!computed.series.empty()) state->lastgang = computed.series.front();
        }
        EnergySeries::load(quality, [state, finish](EnergySeries::Result answer) {
            if (answer.reply && !answer.reply->buckets.empty()) {
                const auto& names = answer.reply->names;
                std::vector<std::string> order;
                for (const auto& [key, buckets] : answer.reply->buckets) order.push_back(key);
                std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
                    return auswertungName(names, a) < auswertungName(names, b);
                });
                for (const auto& key : order)
                    state->quality.push_back(Netzqualitaet::evaluate(auswertungName(names, key), answer.reply->buckets.at(key)));
            }
            finish();
        });
    });
}

}  // namespace qv
