#include "Quorvantis/sites/SiteStore.h"

#include <algorithm>

namespace qv {

SiteStore& SiteStore::shared() {
    static SiteStore store;
    return store;
}

const Site* SiteStore::site(const std::string& itemKey) const {
    const auto it = std::find_if(sites_.begin(), sites_.end(), [&](const Site& s) { return s.items.count(itemKey); });
    return it == sites_.end() ? nullptr : &*it;
}

void SiteStore::applyRemote(std::vector<Site> sites, HallPlan plan) {
    if (sites != sites_) sites_ = std::move(sites);
    if (plan != plan_) plan_ = std::move(plan);
}

}  // namespace qv
