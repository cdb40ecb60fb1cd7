#include "Quorvantis/shell/QuorvantisApp.h"

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/health/HealthModule.h"
#include "Quorvantis/meters/MetersModule.h"
#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/problems/ProblemsModule.h"
#include "Quorvantis/remote/TrustModule.h"
#include "Quorvantis/shell/ModuleSet.h"
#include "platform/UserDefaults.h"

namespace qv {

QuorvantisApp::QuorvantisApp(ProcessKind kind)
    : modules_(std::make_unique<ModuleSet>(
          ProcessSetup{kind, ClientMode::active() ? ProcessRole::client : ProcessRole::server})) {}

QuorvantisApp::~QuorvantisApp() { willTerminate(); }

const ProcessSetup& QuorvantisApp::setup() const { return modules_->setup(); }

DeviceStore& QuorvantisApp::store() { return modules_->get<MetersModule>().store(); }

NetworkMonitor& QuorvantisApp::network() { return modules_->get<NetworkModule>().monitor(); }

NetHealth& QuorvantisApp::health() {
    auto& engine = modules_->get<HealthModule>().engine();
    if (auto* problems = modules_->find<ProblemsModule>()) problems->attach();  // the problem list reads it
    return engine;
}

void QuorvantisApp::mainWindowShown() {
    ++startCount_;
    modules_->start();
}

void QuorvantisApp::willTerminate() {
    if (terminated_) return;
    terminated_ = true;
    modules_->stop();
    UserDefaults::standard().flush();
}

TrustServices* QuorvantisApp::trust() {
    auto* module = modules_->find<TrustModule>();
    return module ? module->services() : nullptr;
}

}  // namespace qv
