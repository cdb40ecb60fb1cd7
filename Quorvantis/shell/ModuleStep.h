#pragma once
// A row of the start-up table whose work is a few calls rather than an owner of state: a feature
// that only registers client/server parts, a start or quit step of the program, or the empty state
// of a feature not built yet.
//
//   qv::moduleStep({.start = [] { PublishStats::start(...); }});
#include <functional>
#include <memory>
#include <utility>

#include "Quorvantis/base/Module.h"

namespace qv {

struct ModuleStepCalls {
    std::function<void()> registerRemote;
    std::function<void()> start;
    std::function<void()> stop;
};

class ModuleStep final : public Module {
public:
    explicit ModuleStep(ModuleStepCalls calls) : calls_(std::move(calls)) {}

    void registerRemote() override {
        if (calls_.registerRemote) calls_.registerRemote();
    }
    void start() override {
        if (calls_.start) calls_.start();
    }
    void stop() override {
        if (calls_.stop) calls_.stop();
    }

private:
    ModuleStepCalls calls_;
};

inline std::unique_ptr<Module> moduleStep(ModuleStepCalls calls) { return std::make_unique<ModuleStep>(std::move(calls)); }

}  // namespace qv
