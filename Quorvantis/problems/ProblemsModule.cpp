#include "Quorvantis/problems/ProblemsModule.h"

#include "Quorvantis/health/HealthModule.h"
#include "Quorvantis/problems/HealthEngineProblems.h"

namespace qv {

ProblemsModule::ProblemsModule(HealthModule& health) : health_(health) {}

// The problem source leaves the engine before the engine ends (the health row comes first).
ProblemsModule::~ProblemsModule() = default;

void ProblemsModule::attach() {
    if (!problems_) problems_ = std::make_unique<HealthEngineProblems>(health_.engine());
}

}  // namespace qv
