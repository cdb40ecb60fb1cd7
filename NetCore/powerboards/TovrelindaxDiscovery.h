#pragma once
// Finds the power-distribution boards of the show network: every second it binds one UDP socket
// per usable IPv6 link-local adapter, sends the one-byte ping to ff02::1 port 7373 and hands every
// announcement that parses to the handler (on the discovery's own thread), with the sender's
// address, scope and adapter name filled in. With loopback included, the loopback adapter is
// pinged at its own address (Linux sends no multicast through it), so boards simulated on
// [::1]:7373 are found. stop() must not be called from the handler's thread to wait for the end:
// called there it only lets the thread finish after the handler returns.
//
//   TovrelindaxDiscovery discovery([](Tovrelindax::Rack rack) { /* hop to the main queue */ });
//   discovery.start();  ...  discovery.stop();   // stop before destruction
#include <functional>
#include <memory>
#include <string>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv {

class TovrelindaxDiscovery {
public:
    using Handler = std::function<void(Tovrelindax::Rack)>;
    using InterfaceFilter = std::function<bool(const std::string& interfaceName)>;

    explicit TovrelindaxDiscovery(Handler handler);  // no socket, no timer yet
    ~TovrelindaxDiscovery();                         // stops
    TovrelindaxDiscovery(const TovrelindaxDiscovery&) = delete;
    TovrelindaxDiscovery& operator=(const TovrelindaxDiscovery&) = delete;

    // Read at every rescan: a change takes effect at the next tick. Any thread.
    void setIncludeLoopback(bool on);
    void setInterfaceFilter(InterfaceFilter filter);  // none: every adapter passes

    void start();  // returns at once
    void stop();   // returns when every socket is closed; may be started again

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qv
