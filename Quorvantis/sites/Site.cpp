#include "Quorvantis/sites/Site.h"

namespace qv {

SiteStore& SiteStore::shared() {
    static SiteStore store;
    return store;
}

}  // namespace qv
