#include "NetCore/powerboards/TovrelindaxDiscovery.h"

#include <mutex>
#include <utility>

// Stand-in until the discovery lands: it keeps its settings and never finds a board.
namespace qv {

struct TovrelindaxDiscovery::State {
    std::mutex lock;
    Handler handler;
    bool includeLoopback = false;
    InterfaceFilter filter;
};

TovrelindaxDiscovery::TovrelindaxDiscovery(Handler handler) : state_(std::make_shared<State>()) {
    state_->handler = std::move(handler);
}

TovrelindaxDiscovery::~TovrelindaxDiscovery() { stop(); }

void TovrelindaxDiscovery::setIncludeLoopback(bool on) {
    std::lock_guard guard(state_->lock);
    state_->includeLoopback = on;
}

void TovrelindaxDiscovery::setInterfaceFilter(InterfaceFilter filter) {
    std::lock_guard guard(state_->lock);
    state_->filter = std::move(filter);
}

void TovrelindaxDiscovery::start() {}
void TovrelindaxDiscovery::stop() {}

}  // namespace qv
