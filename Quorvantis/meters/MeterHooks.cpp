#include "Quorvantis/meters/MeterHooks.h"

namespace qv {

MeterHooks& MeterHooks::shared() {
    static MeterHooks hooks;
    return hooks;
}

}  // namespace qv
