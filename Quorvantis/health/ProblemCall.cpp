#include "Quorvantis/health/ProblemCall.h"

namespace qv {

std::string ProblemCall::label() const {
    if (name) return *name;
    if (device) return device->name;
    return "Netzwerk";
}

}  // namespace qv
