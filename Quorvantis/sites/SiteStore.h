#pragma once
// The sites of an event (stages, towers, front of house) and which items belong to them. Only the
// lookup the health checks need exists so far: the site of an item key ("net:" + device id,
// "meter:" + meter id). The store starts empty; the site editor and its stored form fill it.
//
//   SiteStore::shared().setSites({Site{.id = id, .name = "Bühne", .items = {"net:" + nodeID}}});
//   const Site* site = SiteStore::shared().site("net:" + nodeID);
#include <string>
#include <vector>

#include "Quorvantis/sites/HallPlan.h"
#include "Quorvantis/sites/Site.h"

namespace qv {

class SiteStore {
public:
    // The program's one store (main queue only).
    static SiteStore& shared();

    const std::vector<Site>& sites() const { return sites_; }
    void setSites(std::vector<Site> sites) { sites_ = std::move(sites); }
    // The first site whose items hold the key, or none.
    const Site* site(const std::string& itemKey) const;

    const HallPlan& plan() const { return plan_; }
    void setPlan(HallPlan plan) { plan_ = std::move(plan); }

    // A client takes over the server's sites and plan, each only when it differs.
    void applyRemote(std::vector<Site> sites, HallPlan plan);

private:
    std::vector<Site> sites_;
    HallPlan plan_;
};

}  // namespace qv
