#include "Quorvantis/devicenaming/NDIWatch.h"

#include "NetCore/net/PortCheck.h"

namespace qv {

bool NDIWatch::tcpReachable(const std::string& host, std::uint16_t port, double timeout) {
    return PortCheck::isOpen(host, port, timeout);
}

}  // namespace qv
