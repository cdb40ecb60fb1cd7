#pragma once
// What the deployment report shows of energy and mains quality for one recorded deployment: the
// energy table, the total load profile and one mains-quality report per meter, each part wholly
// from the meters' minute means (energy series) or, when those are not available, wholly from the
// recording's own minute points, with a text that names the source.
//
//   qv::EinsatzAuswertung::prepare(deployment, [](qv::EinsatzAuswertung a) { report.write(a); });
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/energy/EinsatzEnergie.h"
#include "Quorvantis/energy/Netzqualitaet.h"

namespace qv {

struct EinsatzAuswertung {
    EinsatzEnergie::Table table;
    std::optional<LastgangSeries> lastgang;
    std::string lastgangSource;
    std::vector<Netzqualitaet::Report> quality;
    std::string qualitySource;

    static inline const std::string priceKey = "energie.preisKWh";
    // Main queue; `done` runs there once both energy-series requests have answered. Never fails.
    static void prepare(const Deployment& deployment, std::function<void(EinsatzAuswertung)> done);
    // The recording's own mains-quality reports (10-minute windows of its minute points).
    static std::vector<Netzqualitaet::Report> recordedQuality(const Deployment& deployment);
};

}  // namespace qv
