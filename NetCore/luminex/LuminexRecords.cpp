// The records' derived values and the reader's error texts.
#include "NetCore/luminex/Luminex.h"

#include "platform/Clock.h"

#include <algorithm>

namespace qv {

std::string Luminex::IOPoint::label() const {
    std::string shown = protocolName;
    if (protocolName == "sacn") shown = "sACN";
    else if (protocolName == "artnet") shown = "Art-Net";
    else if (protocolName == "dmx") shown = "DMX";
    if (universe) shown += " " + std::to_string(*universe);
    return shown;
}

bool Luminex::Engine::hasActiveSource() const {
    return std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.active; });
}

Luminex::Status::Status() : time(clock().now()) {}

std::vector<Luminex::Engine> Luminex::Status::usedEngines() const {
    std::vector<Engine> used;
    std::copy_if(engines.begin(), engines.end(), std::back_inserter(used), [](const Engine& e) { return e.isUsed(); });
    return used;
}

Luminex::ReadError::ReadError(Kind kind, long status, const std::string& description)
    : std::runtime_error(description), kind_(kind), status_(status) {}

Luminex::ReadError Luminex::ReadError::http(long status) {
    return ReadError(Kind::http, status, "HTTP " + std::to_string(status));
}

Luminex::ReadError Luminex::ReadError::unreachable(const std::string& text) {
    return ReadError(Kind::unreachable, 0, text);
}

Luminex::ReadError Luminex::ReadError::notLuminex() {
    return ReadError(Kind::notLuminex, 0, "kein Luminex-Gerät (keine LumiNode-Schnittstelle)");
}

}  // namespace qv
