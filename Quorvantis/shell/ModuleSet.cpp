#include "Quorvantis/shell/ModuleSet.h"

#include "Quorvantis/shell/Modules.h"

namespace qv {

ModuleSet::ModuleSet(const ProcessSetup& setup) : setup_(setup) {
    for (const auto& row : moduleTable()) {
        if (!row.make || !runsIn(row.where, setup_)) continue;
        if (auto module = row.make(*this)) modules_.push_back({row.name, std::move(module)});
    }
}

// Later rows use earlier ones: they end first.
ModuleSet::~ModuleSet() {
    while (!modules_.empty()) modules_.pop_back();
}

void ModuleSet::start() {
    for (auto& entry : modules_) entry.module->start();
}

void ModuleSet::registerRemote() {
    if (registered_) return;
    registered_ = true;
    for (auto& entry : modules_) entry.module->registerRemote();
}

void ModuleSet::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) it->module->stop();
}

std::vector<std::string> ModuleSet::names() const {
    std::vector<std::string> names;
    for (const auto& entry : modules_) names.push_back(entry.name);
    return names;
}

}  // namespace qv
