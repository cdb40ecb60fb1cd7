#include "Quorvantis/network/HealthHandoff.h"

namespace qv {

HealthHandoff& HealthHandoff::shared() {
    static HealthHandoff handoff;
    return handoff;
}

}  // namespace qv
