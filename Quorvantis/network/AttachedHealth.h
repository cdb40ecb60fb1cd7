#pragma once
// The calls the network monitor makes on the health engine attached to it. The engine builds on
// the monitor's results and lives above it, so the monitor knows it only through these calls;
// NetHealth implements them and hands itself over when it attaches (NetworkMonitor::setHealth).
#include <string>

namespace qv {

class AttachedHealth {
public:
    // The monitor goes away: the engine forgets it (it holds the monitor weakly).
    virtual void detach() = 0;
    // An alarm of the monitor joins the engine's next grouped notice.
    virtual void queueExtra(const std::string& device, const std::string& text) = 0;

protected:
    ~AttachedHealth() = default;
};

}  // namespace qv
