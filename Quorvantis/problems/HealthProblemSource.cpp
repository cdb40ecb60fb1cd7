#include "Quorvantis/problems/HealthProblemSource.h"

namespace qv {

namespace {
HealthProblemSource* installedHealthSource = nullptr;
}

HealthProblemSource* HealthProblemSource::current() { return installedHealthSource; }
void HealthProblemSource::install(HealthProblemSource* source) { installedHealthSource = source; }

}  // namespace qv
