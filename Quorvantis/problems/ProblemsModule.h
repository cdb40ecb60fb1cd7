#pragma once
// The health engine's share of the unified problem list: created with the engine, so that the
// problem list shows the engine's problems from the first start on.
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class HealthEngineProblems;
class HealthModule;

class ProblemsModule final : public Module {
public:
    explicit ProblemsModule(HealthModule& health);
    ~ProblemsModule() override;

    // Subscribes the problem list to the engine's problems (once).
    void attach();
    void start() override { attach(); }

private:
    HealthModule& health_;
    std::unique_ptr<HealthEngineProblems> problems_;
};

}  // namespace qv
