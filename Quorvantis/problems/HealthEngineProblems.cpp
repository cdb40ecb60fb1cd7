#include "Quorvantis/problems/HealthEngineProblems.h"

#include "Quorvantis/health/NetHealth.h"

namespace qv {

HealthEngineProblems::HealthEngineProblems(NetHealth& engine) : engine_(engine) {
    token_ = engine_.observe([this] {
        if (onChange) onChange();
    });
    install(this);
}

HealthEngineProblems::~HealthEngineProblems() {
    engine_.unobserve(token_);
    if (current() == this) install(nullptr);
}

std::vector<HealthProblem> HealthEngineProblems::problems() const {
    std::vector<HealthProblem> out;
    out.reserve(engine_.problems().size());
    for (const NetProblem& p : engine_.problems())
        out.push_back(HealthProblem{p.id, p.severity, p.device, p.deviceID, p.text, p.start, p.acknowledged, p.ackNote,
                                    p.suppressedBy});
    return out;
}

void HealthEngineProblems::acknowledge(const std::string& key, const std::string& note) {
    engine_.acknowledge(key, note);
}

bool HealthEngineProblems::maintenanceActive() const { return engine_.maintenanceActive(); }

}  // namespace qv
