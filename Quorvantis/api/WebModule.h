#pragma once
// The web server of a running program with the web app's JSON API, attached to the meter store and
// the network monitor (a client keeps the references and starts nothing).
// Main queue only.
#include "Quorvantis/base/Module.h"

namespace qv {

class MetersModule;
class NetworkModule;

class WebModule final : public Module {
public:
    WebModule(MetersModule& meters, NetworkModule& network) : meters_(meters), network_(network) {}

    void start() override;

private:
    MetersModule& meters_;
    NetworkModule& network_;
};

}  // namespace qv
